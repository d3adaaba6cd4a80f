#include "platform/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

bool InputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

InputByte ReadInputByte(std::chrono::milliseconds wait) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&input, 1, static_cast<int>(wait.count()));
  if (ready < 0 && errno != EINTR) return {InputByte::Status::Ended};
  if (ready <= 0) return {InputByte::Status::None};
  char c;
  const ssize_t n = ::read(STDIN_FILENO, &c, 1);
  if (n < 0 && errno == EINTR) return {InputByte::Status::None};
  if (n <= 0) return {InputByte::Status::Ended};
  return {InputByte::Status::Read, c};
}

}  // namespace platform
