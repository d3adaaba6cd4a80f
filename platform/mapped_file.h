#pragma once
// A file mapped whole into memory: read-only, or read-write with a shared view whose
// writes reach the file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

/// How a file is mapped.
enum class MapMode { ReadOnly, ReadWrite };

class MappedFile {
 public:
  MappedFile() = default;
  ~MappedFile() { Unmap(); }
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  /// Maps the whole existing file at `path`. Fails (errno tells why) when the file cannot
  /// be opened, is no plain file (EISDIR for a directory, EINVAL otherwise), is empty
  /// (EINVAL), is 4 GiB or more (EFBIG), or cannot be mapped.
  bool Map(const std::string& path, MapMode mode);
  /// Releases the view and the file; safe when nothing is mapped.
  void Unmap();

  std::uint32_t Size() const { return size_; }
  MapMode Mode() const { return mode_; }
  bool IsMapped() const { return view_ != nullptr; }
  /// Address of byte `offset`, or nullptr when offset >= Size().
  std::uint8_t* At(std::uint64_t offset) const {
    return offset < size_ ? view_ + offset : nullptr;
  }

 private:
  int fd_ = -1;
  MapMode mode_ = MapMode::ReadOnly;
  std::uint32_t size_ = 0;
  std::uint8_t* view_ = nullptr;
};

}  // namespace platform
