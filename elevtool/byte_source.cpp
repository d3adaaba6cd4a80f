/*
 * Serves positioned reads from an open file or from a caller's buffer; a memory read past the end
 * comes back short or empty.
 */
#include "elevtool/byte_source.h"

#include <cstring>

namespace elevtool {

FileSource::~FileSource() { Close(); }

bool FileSource::Open(const std::string& path) {
  // Zeroes size_ too, so a failed open keeps no earlier file's size.
  Close();
  if (!file_.OpenRead(path)) return false;
  const std::optional<platform::FileStatus> status = file_.Status();
  if (!status || status->kind != platform::FileKind::Plain) {
    file_.Close();
    return false;
  }
  size_ = status->size;
  return true;
}

void FileSource::Close() {
  file_.Close();
  size_ = 0;
}

std::size_t FileSource::ReadAt(std::uint64_t offset, void* dest, std::size_t size) {
  if (!file_.IsOpen()) return 0;
  return file_.ReadAt(offset, dest, size);
}

std::size_t MemorySource::ReadAt(std::uint64_t offset, void* dest, std::size_t size) {
  // Keeps the subtraction below from wrapping; of 10 bytes, offset 8 with size 4 yields 2.
  if (offset >= bytes_.size()) return 0;
  std::size_t available = bytes_.size() - static_cast<std::size_t>(offset);
  std::size_t n = size < available ? size : available;
  if (n > 0) std::memcpy(dest, bytes_.data() + offset, n);
  return n;
}

}  // namespace elevtool
