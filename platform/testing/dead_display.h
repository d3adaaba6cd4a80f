#pragma once
// An X display name that no server answers, and a program started as a user would start it
// with that DISPLAY: no front end chosen and none of Qt's platform variables.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/testing/program_run.h"
#include "platform/text_util.h"
#include "platform/ui_choice.h"

namespace testing_support {

namespace detail {
// True when a local X server takes connections on `path` (abstract: the name with a
// leading NUL, as Linux servers also listen).
inline bool Answers(const std::string& path, bool abstract) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  std::memcpy(address.sun_path + offset, path.data(), path.size());
  const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
  const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
  ::close(fd);
  return answered;
}
}  // namespace detail

/// ":97", or the first display number after it with no local server listening.
inline std::string DeadDisplay() {
  for (int number = 97;; ++number) {
    const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
    if (!detail::Answers(socket, false) && !detail::Answers(socket, true)) return ":" + std::to_string(number);
  }
}

/// `start` run through env(1) with THEATER_UI and Qt's platform variables taken
/// out of the environment (THEATER_UI=`ui` when given) and DISPLAY=`display`.
inline ProgramStart UnderDisplay(ProgramStart start, const std::string& display, const char* ui = nullptr) {
  std::vector<std::string> args = {"-u", "THEATER_UI", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY",
                                   "-u", "XDG_SESSION_TYPE", "DISPLAY=" + display};
  if (ui != nullptr) args.push_back(std::string("THEATER_UI=") + ui);
  args.push_back(start.program);
  args.insert(args.end(), start.args.begin(), start.args.end());
  start.program = "/usr/bin/env";
  start.args = args;
  return start;
}

/// The line a program prints when it takes the console because `display` does not open.
inline std::string ConsoleInsteadOfQt(std::string_view program, const std::string& display) {
  return platform::FormatText(platform::kConsoleInsteadOfQt, {program, "DISPLAY=" + display}) + "\n";
}

}  // namespace testing_support
