/*
 * Maps a regular file whole through open, fstat and mmap, and undoes it with munmap and close. Map
 * stores the descriptor at once but the view, size and mode only after mmap succeeds, so IsMapped
 * stays false after a failure, and the next Unmap closes the descriptor.
 */
#include "platform/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace platform {

bool MappedFile::Map(const std::string& path, MapMode mode) {
  Unmap();
  fd_ = ::open(path.c_str(), (mode == MapMode::ReadOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat info;
  if (::fstat(fd_, &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
  }
  if (info.st_size == 0) {
    errno = EINVAL;  // an empty file cannot be mapped
    return false;
  }
  // The size is kept in 32 bits: 4294967295 bytes still pass, 4294967296 give EFBIG.
  if (static_cast<std::uint64_t>(info.st_size) > std::numeric_limits<std::uint32_t>::max()) {
    errno = EFBIG;
    return false;
  }
  int protection = mode == MapMode::ReadOnly ? PROT_READ : PROT_READ | PROT_WRITE;
  void* view = ::mmap(nullptr, static_cast<size_t>(info.st_size), protection, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) return false;
  view_ = static_cast<std::uint8_t*>(view);
  size_ = static_cast<std::uint32_t>(info.st_size);
  mode_ = mode;
  return true;
}

void MappedFile::Unmap() {
  // munmap needs the mapped length, so size_ is reset only after this call.
  if (view_ != nullptr) ::munmap(view_, size_);
  view_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
}

}  // namespace platform
