#include "elevtool/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/full_io.h"

namespace elevtool {

FileSource::~FileSource() { Close(); }

bool FileSource::Open(const std::string& path) {
  Close();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  size_ = static_cast<std::uint64_t>(info.st_size);
  return true;
}

void FileSource::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

std::size_t FileSource::ReadAt(std::uint64_t offset, void* dest, std::size_t size) {
  if (fd_ < 0) return 0;
  return platform::ReadFullAt(fd_, dest, size, offset);
}

std::size_t MemorySource::ReadAt(std::uint64_t offset, void* dest, std::size_t size) {
  if (offset >= bytes_.size()) return 0;
  std::size_t available = bytes_.size() - static_cast<std::size_t>(offset);
  std::size_t n = size < available ? size : available;
  if (n > 0) std::memcpy(dest, bytes_.data() + offset, n);
  return n;
}

}  // namespace elevtool
