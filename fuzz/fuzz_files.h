#pragma once
// Fuzz input as files, for the readers that open a path (and some that derive one path
// from another, so /proc/self/fd names will not do): a directory of this process's own,
// removed at exit, whose files are rewritten for every input. Prefers /dev/shm, so the
// files never reach a disk. The name holds the process id, so that whoever started a
// target that died at a fault can remove what it left.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"

namespace fuzz_support {

class InputFiles {
 public:
  /// The directory of this process, made on first use.
  static InputFiles& Get() {
    static InputFiles files;
    return files;
  }

  /// Replaces the file `name` (created when missing) with `bytes`; returns its path.
  std::string Write(const std::string& name, std::span<const std::uint8_t> bytes) const {
    std::string path = dir_ + "/" + name;
    platform::File file;
    // An input that cannot be written would leave the target testing nothing.
    if (!file.Create(path, 0600) || !file.Write(bytes.data(), bytes.size())) std::abort();
    return path;
  }

  /// The bytes of the file `name` now (empty when it cannot be read).
  std::vector<std::uint8_t> Read(const std::string& name) const {
    std::vector<std::uint8_t> bytes;
    int fd = ::open((dir_ + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    std::uint8_t chunk[65536];
    for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    ::close(fd);
    return bytes;
  }

  const std::string& Dir() const { return dir_; }

 private:
  InputFiles() {
    std::error_code ec;
    std::string base = std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                           ? "/dev/shm"
                           : std::filesystem::temp_directory_path(ec).string();
    std::string pattern = base + "/theater-fuzz-" + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    dir_ = pattern;
  }
  ~InputFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string dir_;
};

/// The input split into a head of fixed size and two files: bytes [head, head + 2) give the
/// first file's length (little-endian, cut to what follows), the second file is the rest.
struct TwoFiles {
  std::span<const std::uint8_t> head, first, second;
};

/// False when the input is shorter than the head and the length field.
inline bool SplitTwoFiles(const std::uint8_t* data, std::size_t size, std::size_t head, TwoFiles& out) {
  if (size < head + 2) return false;
  std::size_t length = data[head] | (std::size_t{data[head + 1]} << 8);
  std::size_t rest = size - head - 2;
  if (length > rest) length = rest;
  out.head = {data, head};
  out.first = {data + head + 2, length};
  out.second = {data + head + 2 + length, rest - length};
  return true;
}

}  // namespace fuzz_support
