#pragma once
// Starting a built program from a test and collecting what it did: its exit code, its
// stdout (through a file, as a real run might send it, or through a pipe) and its stderr
// (through a pipe, which no file-size limit cuts, or a pseudo-terminal of a given width),
// line by line as it comes. Its stdin is /dev/null (NUL) or a pseudo-terminal typed
// ahead, never the test's own. Terminals and file-size limits are POSIX's only
// (system_abilities.h says which a system has); a run that asks Windows for one fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

#include "platform/testing/system_abilities.h"

namespace testing_support {

#ifdef _WIN32
using ProcessId = unsigned long;  ///< a DWORD, as GetProcessId gives it
#else
using ProcessId = pid_t;
#endif

struct ProgramRun {
  /// 128 + the signal for a program a signal ended; on Windows what GetExitCodeProcess
  /// gives, also for a program TerminateProcess or an unhandled exception ended.
  int exitCode = -1;
  std::string out;
  std::string err;
  /// Whether the program wrote `text` anywhere on stderr.
  bool Says(std::string_view text) const { return err.find(text) != std::string::npos; }
};

struct ProgramStart {
  std::string program;  ///< a path; on Windows ".exe" is added when it has another ending
  std::vector<std::string> args;
  /// NAME=value entries that replace the test's own of those names; the rest passes on.
  std::vector<std::string> env;
  std::string cwd;      ///< empty: the test's own
  /// The file stdout goes to (created or emptied); empty: a pipe, which no file-size
  /// limit cuts.
  std::string outPath;
  /// Text typed ahead on a pseudo-terminal that is the program's stdin; a terminal in
  /// line mode hands the program one line per read. Without it stdin is /dev/null.
  std::optional<std::string> terminalInput;
  /// When set, stderr is a pseudo-terminal this many columns wide (0: one that does not
  /// know its size) instead of a pipe; its bytes come as written, with no line-end
  /// translation.
  std::optional<unsigned short> errTerminalColumns;
  /// The size no file the program writes may reach (ulimit -f).
  std::optional<std::uint64_t> fileSizeLimit;
  /// Called for each line the program writes to stderr, as it comes (on Windows without
  /// the '\r' of its line end); the program has not been waited for yet, so its process
  /// may be signalled or ended.
  std::function<void(ProcessId, const std::string&)> onErrLine;
};

/// `program` as the system names an executable: on Windows with ".exe" added unless it
/// ends so already (in any case), elsewhere unchanged.
inline std::string ExecutableName(std::string program) {
  if (!kWindows) return program;
  const std::string_view kExe = ".exe";
  bool ends = program.size() >= kExe.size();
  for (std::size_t i = 0; ends && i < kExe.size(); ++i) {
    const char c = program[program.size() - kExe.size() + i];
    ends = (c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) == kExe[i];
  }
  return ends ? program : program + std::string(kExe);
}

/// The built program `name` in `dir` (e.g. THEATER_BINARY_DIR "/builder/app", "lodforge").
inline std::string ProgramPath(const std::string& dir, const std::string& name) {
  return ExecutableName(dir + "/" + name);
}

struct CommandRun {
  int exitCode = -1;   ///< -1 when the command did not exit normally
  std::string output;  ///< stdout and stderr together
};

}  // namespace testing_support

// Each declares StartProgram(const ProgramStart&) -> ProgramRun, which runs the program to
// its end and waits for it (a start that fails is a test failure, with exitCode -1), and
// RunCommand(command) -> CommandRun, which runs it through the shell with stderr joined
// to stdout.
#ifdef _WIN32
#include "platform/testing/program_run_win32.h"
#else
#include "platform/testing/program_run_posix.h"
#endif
