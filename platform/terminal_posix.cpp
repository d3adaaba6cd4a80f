/*
 * Answers through isatty, ioctl and poll on the stream's descriptor. ReadInputByte polls before it
 * reads, and takes bytes straight from the descriptor, past stdio's buffer.
 */
#include "platform/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace platform {

bool IsTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

int TerminalColumns(std::FILE* stream) {
  constexpr int kDefaultColumns = 80;
  winsize size{};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  // A terminal that does not know its size (a serial line, a fresh pseudo-terminal).
  if (const char* columns = std::getenv("COLUMNS")) {
    int value = 0;
    const char* end = columns + std::strlen(columns);
    auto [stop, error] = std::from_chars(columns, end, value);
    // The whole variable must be a number: "12abc" stops at 'a' and falls through to 80, as do "0"
    // and "-3".
    if (error == std::errc() && stop == end && value > 0) return value;
  }
  return kDefaultColumns;
}

bool InputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

InputByte ReadInputByte(std::chrono::milliseconds wait) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  const int ready = ::poll(&input, 1, static_cast<int>(wait.count()));
  if (ready < 0 && errno != EINTR) return {InputByte::Status::Ended};
  if (ready <= 0) return {InputByte::Status::None};
  char c;
  const ssize_t n = ::read(STDIN_FILENO, &c, 1);
  if (n < 0 && errno == EINTR) return {InputByte::Status::None};
  // A pipe whose writer has gone also makes poll report ready; the read then gives 0 bytes, which
  // is the end.
  if (n <= 0) return {InputByte::Status::Ended};
  return {InputByte::Status::Read, c};
}

}  // namespace platform
