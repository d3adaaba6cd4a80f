#include "platform/full_io.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

/// Runs `step(done)` until `size` bytes have moved; `step` returns what one call moved.
template <typename Step>
std::size_t Loop(std::size_t size, Step step) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = step(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // end of file, or a device that takes nothing more
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

bool WriteFull(int fd, const void* data, std::size_t size) {
  const auto* in = static_cast<const char*>(data);
  return Loop(size, [&](std::size_t done) { return ::write(fd, in + done, size - done); }) == size;
}

bool WriteFullAt(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  const auto* in = static_cast<const char*>(data);
  return Loop(size, [&](std::size_t done) {
           return ::pwrite(fd, in + done, size - done, static_cast<off_t>(offset + done));
         }) == size;
}

std::size_t ReadFullAt(int fd, void* data, std::size_t size, std::uint64_t offset) {
  auto* out = static_cast<char*>(data);
  return Loop(size, [&](std::size_t done) {
    return ::pread(fd, out + done, size - done, static_cast<off_t>(offset + done));
  });
}

}  // namespace platform
