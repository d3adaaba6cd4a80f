#include "platform/testing/program_run.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace testing_support {
namespace {

// The shell stands in for a program: each case is a script of what the program does.
ProgramStart Script(const std::string& script) {
  ProgramStart start;
  start.program = "/bin/sh";
  start.args = {"-c", script};
  return start;
}

std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

TEST(ProgramRun, ExitCodesAreTheProgramsOwnOr128PlusTheSignal) {
  struct Case {
    const char* script;
    int exitCode;
  } cases[] = {
      {"exit 0", 0},
      {"exit 3", 3},
      {"kill -TERM $$", 128 + SIGTERM},
      {"kill -KILL $$", 128 + SIGKILL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(StartProgram(Script(c.script)).exitCode, c.exitCode);
  }
}

// stdout goes to the given file or through a pipe; stderr always through a pipe, and the
// callback sees whole lines only, with a pid it may still signal.
TEST(ProgramRun, OutputArrivesWholeAndStderrLineByLine) {
  TempDir temp;
  for (bool toFile : {true, false}) {
    SCOPED_TRACE(toFile ? "stdout to a file" : "stdout through a pipe");
    ProgramStart start = Script("printf 'out\\n'; printf 'one\\ntwo\\nthree' >&2");
    if (toFile) start.outPath = temp / "stdout.txt";
    std::vector<std::string> lines;
    start.onErrLine = [&](pid_t pid, const std::string& line) {
      EXPECT_EQ(::kill(pid, 0), 0);
      lines.push_back(line);
    };
    ProgramRun run = StartProgram(start);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "out\n");
    EXPECT_EQ(run.err, "one\ntwo\nthree");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
    EXPECT_TRUE(run.Says("two\nthr"));
    EXPECT_FALSE(run.Says("out"));
  }
}

// A stop test signals the program at a line it printed, before the run waits for it.
TEST(ProgramRun, TheCallbackMayStopTheProgram) {
  ProgramStart start = Script("echo ready >&2; exec sleep 60");
  start.onErrLine = [](pid_t pid, const std::string& line) {
    if (line == "ready") ::kill(pid, SIGTERM);
  };
  ProgramRun run = StartProgram(start);
  EXPECT_EQ(run.exitCode, 128 + SIGTERM);
  EXPECT_EQ(run.err, "ready\n");
}

// The limit reaches the program's files, never the pipes its output goes through.
TEST(ProgramRun, AFileSizeLimitCutsFilesButNoPipe) {
  TempDir temp;
  ProgramStart piped = Script("head -c 4000 /dev/zero; head -c 4000 /dev/zero >&2");
  piped.fileSizeLimit = 1000;
  ProgramRun run = StartProgram(piped);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.size(), 4000u);
  EXPECT_EQ(run.err.size(), 4000u);

  ProgramStart toFile = Script("head -c 4000 /dev/zero >&2; exec head -c 4000 /dev/zero");
  toFile.outPath = temp / "stdout.txt";
  toFile.fileSizeLimit = 1000;
  run = StartProgram(toFile);
  EXPECT_EQ(run.exitCode, 128 + SIGXFSZ);
  EXPECT_EQ(run.out.size(), 1000u);
  EXPECT_EQ(run.err.size(), 4000u);
}

// The test's own stdin never reaches the program: it reads /dev/null, or a terminal typed
// ahead that hands it one line per read.
TEST(ProgramRun, StdinIsNullOrATypedTerminal) {
  ProgramRun run = StartProgram(Script("if [ -t 0 ]; then echo terminal; fi; read a || echo ended"));
  EXPECT_EQ(run.out, "ended\n");

  ProgramStart typed = Script("[ -t 0 ] && read a && read b && echo \"$b-$a\"");
  typed.terminalInput = "one\ntwo\n";
  run = StartProgram(typed);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "two-one\n");
}

// stderr may be a terminal of a given width, or of none, passing bytes unchanged.
TEST(ProgramRun, StderrMayBeATerminalOfAGivenWidth) {
  struct Case {
    unsigned short columns;
    std::string err;
  } cases[] = {{40, "terminal 40\n\rdone\n"}, {200, "terminal 200\n\rdone\n"}, {0, "terminal 0\n\rdone\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    ProgramStart start = Script("[ -t 2 ] && echo \"terminal $(stty size <&2 | cut -d' ' -f2)\" >&2; printf '\\rdone\\n' >&2");
    start.errTerminalColumns = c.columns;
    std::vector<std::string> lines;
    start.onErrLine = [&](pid_t, const std::string& line) { lines.push_back(line); };
    ProgramRun run = StartProgram(start);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(lines.size(), 2u);
  }
}

TEST(ProgramRun, TheGivenEnvironmentReplacesTheTestsOwnAndTheCwdIsTaken) {
  TempDir temp;
  ASSERT_EQ(::setenv("PROGRAM_RUN_GIVEN", "own", 1), 0);
  ASSERT_EQ(::setenv("PROGRAM_RUN_KEPT", "kept", 1), 0);
  ProgramStart start = Script("env | grep -c '^PROGRAM_RUN_GIVEN='; echo \"$PROGRAM_RUN_GIVEN $PROGRAM_RUN_KEPT\"; pwd");
  start.env = {"PROGRAM_RUN_GIVEN=given"};
  start.cwd = temp.Path().string();
  ProgramRun run = StartProgram(start);
  EXPECT_EQ(run.out, "1\ngiven kept\n" + std::filesystem::canonical(temp.Path()).string() + "\n");
}

// A test that runs many programs must not run out of descriptors, nor leave children to
// be waited for, whichever way each run went.
TEST(ProgramRun, RunsLeaveNoDescriptorOrChildBehind) {
  TempDir temp;
  const std::size_t before = OpenDescriptors();
  for (int i = 0; i < 50; ++i) {
    ProgramStart start = Script("echo ready >&2; exec sleep 60");
    if (i % 2 == 0) start.outPath = temp / "stdout.txt";
    if (i % 3 == 0) start.terminalInput = "line\n";
    start.onErrLine = [](pid_t pid, const std::string&) { ::kill(pid, SIGKILL); };
    EXPECT_EQ(StartProgram(start).exitCode, 128 + SIGKILL);
  }
  ProgramStart missing;
  missing.program = temp / "no-such-program";
  EXPECT_NONFATAL_FAILURE(StartProgram(missing), "cannot start");
  EXPECT_EQ(OpenDescriptors(), before);
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace testing_support
