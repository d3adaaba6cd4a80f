#pragma once
// A file mapped whole into memory: read-only, or read-write with a shared view whose
// writes reach the file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace terrain {

class MappedFile {
 public:
  enum Mode { kReadOnly = 0, kReadWrite = 1 };

  MappedFile() = default;
  ~MappedFile() { Unmap(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  /// Maps the whole existing file at `path`. Fails (errno tells why) when the file cannot
  /// be opened, is empty, is 4 GiB or more, or cannot be mapped; any other mode than 0 or
  /// 1 fails at once with errno 0.
  bool Map(const std::string& path, int mode);
  /// Releases the view and the file; safe when nothing is mapped.
  void Unmap();

  std::uint32_t Size() const { return size_; }
  int GetMode() const { return mode_; }
  bool IsMapped() const { return view_ != nullptr; }
  /// Address of byte `offset`, or nullptr when offset >= Size().
  std::uint8_t* At(std::uint64_t offset) const {
    return offset < size_ ? view_ + offset : nullptr;
  }

 private:
  int fd_ = -1;
  int mode_ = kReadOnly;
  std::uint32_t size_ = 0;
  std::uint8_t* view_ = nullptr;
};

}  // namespace terrain
