#pragma once
// Running the lodforge program from a test: on the console front end, on generated
// theaters, with every file of the theater taken before and after the run.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing/file_size_limit.h"
#include "platform/testing/temp_dir.h"
#include "terrain/testing/file_states.h"
#include "tools/theater_fixture.h"

extern char** environ;

namespace lodforge_testing {

namespace fs = std::filesystem;

inline const std::string kLodforge = std::string(THEATER_BINARY_DIR) + "/builder/app/lodforge";

struct ProgramRun {
  int exitCode = -1;
  std::string out, err;
  bool Says(std::string_view text) const { return err.find(text) != std::string::npos; }
};

// Runs lodforge with stdin from /dev/null (or, given `terminalInput`, from a terminal that
// has been typed that text), the console front end and a private Wine prefix.
// `onErrLine` sees each stderr line as it comes and may signal the child; `fileSizeLimit`
// is the size no file the program writes may reach (ulimit -f).
inline ProgramRun RunLodforge(const std::vector<std::string>& args, const std::string& winePrefix,
                       const std::function<void(const std::string&, pid_t)>& onErrLine = nullptr,
                       const std::map<std::string, std::string>& extraEnv = {},
                       const std::optional<std::string>& terminalInput = std::nullopt,
                       std::optional<std::uint64_t> fileSizeLimit = std::nullopt) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string_view entry(*e);
    if (entry.rfind("THEATER_UI=", 0) == 0 || entry.rfind("WINEPREFIX=", 0) == 0) continue;
    if (extraEnv.count(std::string(entry.substr(0, entry.find('=')))) != 0) continue;
    env.emplace_back(entry);
  }
  env.push_back("THEATER_UI=console");
  env.push_back("WINEPREFIX=" + winePrefix);
  for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> fullArgs{kLodforge};
  fullArgs.insert(fullArgs.end(), args.begin(), args.end());
  for (auto& a : fullArgs) argv.push_back(a.data());
  argv.push_back(nullptr);

  int outPipe[2], errPipe[2];
  ProgramRun run;
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return run;
  int input = -1, terminal = -1;
  if (terminalInput) {
    if (openpty(&terminal, &input, nullptr, nullptr, nullptr) != 0) return run;
    // Typed ahead: a terminal in line mode hands the program one line per read.
    if (write(terminal, terminalInput->data(), terminalInput->size()) < 0) return run;
  } else {
    input = open("/dev/null", O_RDONLY);
  }
  pid_t pid = -1;
  {
    testing_support::FileSizeLimit limit(fileSizeLimit);
    if (limit.Ok()) pid = fork();
    if (pid == 0) {
      dup2(input, STDIN_FILENO);
      if (terminal >= 0) close(terminal);
      dup2(outPipe[1], STDOUT_FILENO);
      dup2(errPipe[1], STDERR_FILENO);
      close(outPipe[0]), close(errPipe[0]), close(outPipe[1]), close(errPipe[1]), close(input);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  if (pid < 0) {
    ADD_FAILURE() << "cannot start " << kLodforge;
    close(outPipe[0]), close(errPipe[0]), close(outPipe[1]), close(errPipe[1]), close(input);
    if (terminal >= 0) close(terminal);
    return run;
  }
  close(input), close(outPipe[1]), close(errPipe[1]);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string pendingLine;
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(n));
      if (i == 1 && onErrLine) {
        pendingLine.append(buffer, static_cast<size_t>(n));
        for (size_t eol; (eol = pendingLine.find('\n')) != std::string::npos;) {
          onErrLine(pendingLine.substr(0, eol), pid);
          pendingLine.erase(0, eol + 1);
        }
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (terminal >= 0) close(terminal);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

inline std::string MakeFixture(const std::string& dir, int blocks = 8, int layout = 9, bool withTail = true) {
  fixtures::MakeTheaterOptions options;
  options.dir = dir;
  options.blocks = blocks;
  options.layout = layout;
  options.withTail = withTail;
  std::string error;
  EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  return dir;
}

inline std::uintmax_t SizeOf(const std::string& path) {
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : size;
}

inline bool Exists(const std::string& path) { return fs::exists(path); }

// Level files of `level`: the offset table has N x N entries for N blocks per side, and
// the stored blocks are whole blocks of the layout.
inline void ExpectLevel(const std::string& dir, int level, int blocksPerSide, int postBytes) {
  SCOPED_TRACE("level " + std::to_string(level));
  const std::string base = dir + "/terrain/theater.";
  ASSERT_TRUE(Exists(base + "o" + std::to_string(level)));
  EXPECT_EQ(SizeOf(base + "o" + std::to_string(level)),
            4u * static_cast<unsigned>(blocksPerSide * blocksPerSide));
  std::uintmax_t blocks = SizeOf(base + "l" + std::to_string(level));
  EXPECT_GT(blocks, 0u);
  EXPECT_EQ(blocks % (256u * static_cast<unsigned>(postBytes)), 0u);
}

using testing_support::Differences;
using testing_support::FileState;
using testing_support::TemporariesBelow;

/// Every file of the theater in `dir` (testing_support::FilesBelow).
inline testing_support::FileStates TheaterFiles(const std::string& dir) { return testing_support::FilesBelow(dir); }

}  // namespace lodforge_testing
