#pragma once
// The POSIX side of program_run.h: posix_spawn with pipes or pseudo-terminals and a
// file-size limit.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/testing/file_size_limit.h"
#include "platform/testing/program_run.h"

extern char** environ;

namespace testing_support {

namespace detail {

/// A descriptor the run owns, closed when it goes so that no path leaks one.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  ~OwnedFd() { Close(); }
  OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
      Close();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

/// The two ends of a pipe, neither inherited by a program started meanwhile.
inline bool MakePipe(OwnedFd& read, OwnedFd& write) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  read = OwnedFd(ends[0]);
  write = OwnedFd(ends[1]);
  return true;
}

/// A pseudo-terminal `columns` wide (0: no size) that passes what is written unchanged.
inline bool MakeRawTerminal(unsigned short columns, OwnedFd& master, OwnedFd& slave) {
  winsize size{};
  size.ws_col = columns;
  size.ws_row = 24;
  int m = -1, s = -1;
  if (::openpty(&m, &s, nullptr, nullptr, columns > 0 ? &size : nullptr) != 0) return false;
  master = OwnedFd(m);
  slave = OwnedFd(s);
  termios mode{};
  if (::tcgetattr(s, &mode) != 0) return false;
  ::cfmakeraw(&mode);
  if (::tcsetattr(s, TCSANOW, &mode) != 0) return false;
  return ::fcntl(m, F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(s, F_SETFD, FD_CLOEXEC) == 0;
}

/// A pseudo-terminal whose master has been typed `text` ahead.
inline bool MakeTypedTerminal(const std::string& text, OwnedFd& master, OwnedFd& slave) {
  int m = -1, s = -1;
  if (::openpty(&m, &s, nullptr, nullptr, nullptr) != 0) return false;
  master = OwnedFd(m);
  slave = OwnedFd(s);
  if (::fcntl(m, F_SETFD, FD_CLOEXEC) != 0 || ::fcntl(s, F_SETFD, FD_CLOEXEC) != 0) return false;
  return ::write(m, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

}  // namespace detail

/// Runs `start` to its end and waits for it; a start that fails is a test failure, with
/// exitCode -1.
inline ProgramRun StartProgram(const ProgramStart& start) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    bool replaced = false;
    for (const std::string& own : start.env) replaced = replaced || entry.rfind(own.substr(0, own.find('=') + 1), 0) == 0;
    if (!replaced) env.emplace_back(entry);
  }
  env.insert(env.end(), start.env.begin(), start.env.end());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::vector<std::string> argStore{start.program};
  argStore.insert(argStore.end(), start.args.begin(), start.args.end());
  std::vector<char*> argv;
  for (std::string& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);

  ProgramRun result;
  detail::OwnedFd errRead, errWrite, outRead, outWrite, terminal, input;
  const bool outToPipe = start.outPath.empty();
  if (start.errTerminalColumns ? !detail::MakeRawTerminal(*start.errTerminalColumns, errRead, errWrite)
                               : !detail::MakePipe(errRead, errWrite)) {
    ADD_FAILURE() << "no pipe or terminal for stderr";
    return result;
  }
  if (outToPipe && !detail::MakePipe(outRead, outWrite)) {
    ADD_FAILURE() << "no pipe";
    return result;
  }
  if (start.terminalInput && !detail::MakeTypedTerminal(*start.terminalInput, terminal, input)) {
    ADD_FAILURE() << "no terminal";
    return result;
  }
  // Every descriptor above closes on exec; only the dup2'd copies reach the program.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!start.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, start.cwd.c_str());
  if (start.terminalInput) {
    posix_spawn_file_actions_adddup2(&actions, input.Get(), 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  }
  if (outToPipe) {
    posix_spawn_file_actions_adddup2(&actions, outWrite.Get(), 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, start.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  posix_spawn_file_actions_adddup2(&actions, errWrite.Get(), 2);
  ProcessId pid = 0;
  int spawned = -1;
  {
    FileSizeLimit limit(start.fileSizeLimit);
    if (limit.Ok()) spawned = posix_spawn(&pid, start.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  // The program's ends go, so each pipe ends when the program (and what it started) does.
  errWrite.Close();
  outWrite.Close();
  input.Close();
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << start.program;
    return result;
  }

  pollfd fds[2] = {{errRead.Get(), POLLIN, 0}, {outRead.Get(), POLLIN, 0}};
  int open = outToPipe ? 2 : 1;
  std::string pending;
  char buffer[4096];
  while (open > 0) {
    // poll passes over the -1 of a stdout that goes to a file.
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      ADD_FAILURE() << "poll: " << std::strerror(errno);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      // A terminal's master reads EIO once the program's end has gone.
      if (n <= 0) {
        fds[i].fd = -1;
        --open;
        continue;
      }
      if (i == 1) {
        result.out.append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      result.err.append(buffer, static_cast<std::size_t>(n));
      if (!start.onErrLine) continue;
      pending.append(buffer, static_cast<std::size_t>(n));
      for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        start.onErrLine(pid, line);
      }
    }
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (!outToPipe) {
    std::ifstream out(start.outPath, std::ios::binary);
    result.out.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
  }
  return result;
}

/// Runs `command` through the shell with stderr joined to stdout.
inline CommandRun RunCommand(const std::string& command) {
  CommandRun result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[512];
  std::size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
  int status = pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace testing_support
