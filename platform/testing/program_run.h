#pragma once
// Starting a built program from a test and collecting what it did: its exit code, its
// stdout (through a file, as a real run might send it) and its stderr (through a pipe,
// which no file-size limit cuts), line by line as it comes.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/file_size_limit.h"

extern char** environ;

namespace testing_support {

struct ProgramRun {
  int exitCode = -1;  ///< 128 + the signal for a program a signal ended
  std::string out;
  std::string err;
};

struct ProgramStart {
  std::string program;
  std::vector<std::string> args;
  /// NAME=value entries that replace the test's own of those names; the rest passes on.
  std::vector<std::string> env;
  std::string cwd;      ///< empty: the test's own
  std::string outPath;  ///< the file stdout goes to (created or emptied)
  /// The size no file the program writes may reach (ulimit -f).
  std::optional<std::uint64_t> fileSizeLimit;
  /// Called for each line the program writes to stderr, as it comes.
  std::function<void(pid_t, const std::string&)> onErrLine;
};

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
  int errPipe[2];
  if (pipe(errPipe) != 0) {
    ADD_FAILURE() << "no pipe";
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!start.cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, start.cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, start.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[1]);
  pid_t pid = 0;
  int spawned = -1;
  {
    FileSizeLimit limit(start.fileSizeLimit);
    if (limit.Ok()) spawned = posix_spawn(&pid, start.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  }
  posix_spawn_file_actions_destroy(&actions);
  close(errPipe[1]);
  if (spawned != 0) {
    close(errPipe[0]);
    ADD_FAILURE() << "cannot start " << start.program;
    return result;
  }
  std::string pending;
  char buffer[4096];
  for (;;) {
    ssize_t n = read(errPipe[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    result.err.append(buffer, static_cast<std::size_t>(n));
    if (!start.onErrLine) continue;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      start.onErrLine(pid, line);
    }
  }
  close(errPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream out(start.outPath, std::ios::binary);
  result.out.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
  return result;
}

struct CommandRun {
  int exitCode = -1;   ///< -1 when the command did not exit normally
  std::string output;  ///< stdout and stderr together
};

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
