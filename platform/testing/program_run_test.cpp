#include "platform/testing/program_run.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <sys/wait.h>
#endif

#include "platform/testing/temp_dir.h"

namespace testing_support {
namespace {

#ifndef _WIN32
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
#endif

// The limit reaches the program's files, never the pipes its output goes through.
TEST(ProgramRun, AFileSizeLimitCutsFilesButNoPipe) {
  THEATER_SKIP_WITHOUT(Ability::FileSizeLimit);
#ifndef _WIN32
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
#endif
}

// The test's own stdin never reaches the program: it reads /dev/null, or a terminal typed
// ahead that hands it one line per read.
TEST(ProgramRun, StdinIsNullOrATypedTerminal) {
  THEATER_SKIP_WITHOUT(Ability::Terminals);
#ifndef _WIN32
  ProgramRun run = StartProgram(Script("if [ -t 0 ]; then echo terminal; fi; read a || echo ended"));
  EXPECT_EQ(run.out, "ended\n");

  ProgramStart typed = Script("[ -t 0 ] && read a && read b && echo \"$b-$a\"");
  typed.terminalInput = "one\ntwo\n";
  run = StartProgram(typed);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "two-one\n");
#endif
}

// stderr may be a terminal of a given width, or of none, passing bytes unchanged.
TEST(ProgramRun, StderrMayBeATerminalOfAGivenWidth) {
  THEATER_SKIP_WITHOUT(Ability::Terminals);
#ifndef _WIN32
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
#endif
}

#ifndef _WIN32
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

#else
// cmd.exe stands in for a program: each case is a script of what the program does. It
// ends its lines with "\r\n".
ProgramStart Script(const std::string& script) {
  ProgramStart start;
  start.program = "cmd";
  start.args = {"/d", "/c", script};
  return start;
}

// The test's own executable stands in for a program that says "ready" and waits, started
// with PROGRAM_RUN_STAND_IN set: cmd cannot wait without a child that keeps its pipes.
const bool kStandIn = [] {
  if (std::getenv("PROGRAM_RUN_STAND_IN") == nullptr) return false;
  std::fputs("ready\n", stderr);
  std::fflush(stderr);
  ::Sleep(60000);
  ::ExitProcess(0);
}();

ProgramStart StandIn() {
  wchar_t self[MAX_PATH];
  const DWORD size = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  ProgramStart start;
  start.program = std::filesystem::path(std::wstring(self, size)).string();
  start.env = {"PROGRAM_RUN_STAND_IN=1"};
  return start;
}

// A program Windows ended (TerminateProcess, as EndProgram does) exits with the code it
// was ended with.
TEST(ProgramRun, ExitCodesAreTheProgramsOwnOrTheOneItWasEndedWith) {
  for (int code : {0, 3, 255}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(StartProgram(Script("exit " + std::to_string(code))).exitCode, code);
  }
  ProgramStart start = StandIn();
  start.onErrLine = [](ProcessId pid, const std::string& line) {
    if (line == "ready") {
      EXPECT_TRUE(EndProgram(pid, 0xC000013A));
    }
  };
  ProgramRun run = StartProgram(start);
  EXPECT_EQ(static_cast<unsigned>(run.exitCode), 0xC000013Au);
  EXPECT_EQ(run.err, "ready\r\n");
}

// stdout goes to the given file or through a pipe; stderr always through a pipe, and the
// callback sees whole lines only, without their '\r', with the id of a process it may
// still end.
TEST(ProgramRun, OutputArrivesWholeAndStderrLineByLine) {
  TempDir temp;
  for (bool toFile : {true, false}) {
    SCOPED_TRACE(toFile ? "stdout to a file" : "stdout through a pipe");
    ProgramStart start = Script("echo out& echo one>&2& echo two>&2& set /p=three>&2<NUL");
    if (toFile) start.outPath = temp / "stdout.txt";
    std::vector<std::string> lines;
    start.onErrLine = [&](ProcessId pid, const std::string& line) {
      // The run holds the process until it has been waited for, so its id names it still.
      HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
      EXPECT_NE(process, nullptr);
      if (process != nullptr) ::CloseHandle(process);
      lines.push_back(line);
    };
    ProgramRun run = StartProgram(start);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "out\r\n");
    EXPECT_EQ(run.err, "one\r\ntwo\r\nthree");
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
  }
}

// The test's own stdin never reaches the program: it reads NUL.
TEST(ProgramRun, StdinIsNul) {
  EXPECT_EQ(StartProgram(Script("set /p line=|| echo ended")).out, "ended\r\n");
}

// Names are compared without case, as Windows does: the given entry replaces the test's
// own of any case, and the block goes sorted as CreateProcessW wants it.
TEST(ProgramRun, TheGivenEnvironmentReplacesTheTestsOwnAndTheCwdIsTaken) {
  TempDir temp;
  ASSERT_TRUE(::SetEnvironmentVariableW(L"PROGRAM_RUN_GIVEN", L"own"));
  ASSERT_TRUE(::SetEnvironmentVariableW(L"PROGRAM_RUN_KEPT", L"kept"));
  ProgramStart start = Script("set PROGRAM_RUN_& cd");
  start.env = {"program_run_given=given"};
  start.cwd = temp.Path().string();
  ProgramRun run = StartProgram(start);
  EXPECT_EQ(run.out, "program_run_given=given\r\nPROGRAM_RUN_KEPT=kept\r\n" + temp.Path().string() + "\r\n");

  const std::wstring block = detail::EnvironmentBlock({"zz_last=1", "AA_FIRST=2", "Path=given"});
  std::vector<std::wstring> entries;
  for (const wchar_t* e = block.c_str(); *e != L'\0'; e += std::wcslen(e) + 1) entries.emplace_back(e);
  ASSERT_FALSE(entries.empty());
  for (std::size_t i = 1; i < entries.size(); ++i)
    EXPECT_LE(detail::CompareNames(detail::EntryName(entries[i - 1]), detail::EntryName(entries[i])), 0) << i;
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                          [](const std::wstring& e) { return detail::CompareNames(detail::EntryName(e), L"PATH") == 0; }),
            1);
  EXPECT_NE(std::find(entries.begin(), entries.end(), L"Path=given"), entries.end());
}

// A test that runs many programs must not run out of handles, whichever way each run went.
TEST(ProgramRun, RunsLeaveNoHandleBehind) {
  TempDir temp;
  auto handles = [] {
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return count;
  };
  StartProgram(Script("exit 0"));  // what the first start sets up once
  const DWORD before = handles();
  for (int i = 0; i < 20; ++i) {
    ProgramStart start = i % 2 == 0 ? Script("echo line>&2") : StandIn();
    if (i % 4 < 2) start.outPath = temp / "stdout.txt";
    start.onErrLine = [](ProcessId pid, const std::string&) { EndProgram(pid, 1); };
    StartProgram(start);
  }
  ProgramStart missing;
  missing.program = temp / "no-such-program";
  EXPECT_NONFATAL_FAILURE(StartProgram(missing), "cannot start");
  EXPECT_EQ(handles(), before);
}

// What only POSIX has fails the run, naming the lack, rather than running without it.
TEST(ProgramRun, WhatWindowsLacksFailsTheRun) {
  ProgramStart typed = Script("exit 0");
  typed.terminalInput = "line\n";
  EXPECT_NONFATAL_FAILURE(StartProgram(typed), "pseudo-terminal");
  ProgramStart wide = Script("exit 0");
  wide.errTerminalColumns = 80;
  EXPECT_NONFATAL_FAILURE(StartProgram(wide), "pseudo-terminal");
  ProgramStart limited = Script("exit 0");
  limited.fileSizeLimit = 1000;
  EXPECT_NONFATAL_FAILURE(StartProgram(limited), "file-size limit");
}
#endif

// A program is named as the system names executables, so one path serves both builds.
TEST(ProgramRun, ProgramsAreNamedAsTheSystemNamesExecutables) {
  const struct {
    const char* name;
    const char* windows;
  } cases[] = {
      {"/build/builder/app/lodforge", "/build/builder/app/lodforge.exe"},
      {"C:\\bin\\meshmend.exe", "C:\\bin\\meshmend.exe"},
      {"REG.EXE", "REG.EXE"},
      {"theater.exe.d/rosterfix", "theater.exe.d/rosterfix.exe"},
      {"exe", "exe.exe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExecutableName(c.name), kWindows ? c.windows : c.name);
  }
  EXPECT_EQ(ProgramPath("/build/scope/app", "theaterscope"),
            kWindows ? "/build/scope/app/theaterscope.exe" : "/build/scope/app/theaterscope");
}

}  // namespace
}  // namespace testing_support
