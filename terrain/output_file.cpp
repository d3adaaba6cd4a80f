/*
 * Collects small writes in a buffer and passes them to a file descriptor. Write flushes when the
 * next piece would not fit, and Close flushes the rest. A failed write sticks, so Write refuses
 * until Create starts afresh.
 */
#include "terrain/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace terrain {

bool OutputFile::Create(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(capacity_);
  return fd_ >= 0;
}

bool OutputFile::Flush() {
  const std::uint8_t* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0 && !failed_) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failed_ = true;  // disk full, size limit, I/O error
      break;
    }
    // write may take fewer bytes than asked; the loop goes on with the rest.
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return !failed_;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || failed_) return false;
  if (buffer_.size() + size > capacity_ && !Flush()) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // Too big to gather; the flush above has already emptied the buffer, so order holds.
  if (size > capacity_) {
    buffer_.assign(bytes, bytes + size);
    return Flush();
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool OutputFile::Close() {
  if (fd_ < 0) return true;
  bool ok = Flush();
  ok = ::close(fd_) == 0 && ok;
  fd_ = -1;
  return ok;
}

}  // namespace terrain
