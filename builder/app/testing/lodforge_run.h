#pragma once
// Running the lodforge program from a test: on the console front end, on generated
// theaters, with every file of the theater taken before and after the run.

#include <gtest/gtest.h>
#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/program_run.h"
#include "platform/testing/temp_dir.h"
#include "terrain/testing/file_states.h"
#include "tools/theater_fixture.h"

namespace lodforge_testing {

namespace fs = std::filesystem;

inline const std::string kLodforge = std::string(THEATER_BINARY_DIR) + "/builder/app/lodforge";

using testing_support::ProgramRun;

/// lodforge on the console front end with a private Wine prefix, as RunLodforge starts it;
/// a test may change the start before it runs it.
inline testing_support::ProgramStart LodforgeStart(const std::vector<std::string>& args, const std::string& winePrefix) {
  testing_support::ProgramStart start;
  start.program = kLodforge;
  start.args = args;
  start.env = {"THEATER_UI=console", "WINEPREFIX=" + winePrefix};
  return start;
}

/// `text` with each CR LF made an LF: a Windows program's text streams end lines so.
inline std::string WithoutCarriageReturns(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain.push_back(text[i]);
  return plain;
}

/// Runs `start` to its end (testing_support::StartProgram); on Windows its stdout and
/// stderr have LF line ends, as elsewhere.
inline ProgramRun RunStart(const testing_support::ProgramStart& start) {
  ProgramRun run = testing_support::StartProgram(start);
  if (testing_support::kWindows) {
    run.out = WithoutCarriageReturns(run.out);
    run.err = WithoutCarriageReturns(run.err);
  }
  return run;
}

// Runs lodforge with stdin from /dev/null (or, given `terminalInput`, from a terminal that
// has been typed that text), the console front end and a private Wine prefix; stdout and
// stderr come through pipes. `onErrLine` sees each stderr line as it comes and may signal
// the child; `fileSizeLimit` is the size no file the program writes may reach (ulimit -f).
inline ProgramRun RunLodforge(const std::vector<std::string>& args, const std::string& winePrefix,
                              const std::function<void(const std::string&, testing_support::ProcessId)>& onErrLine = nullptr,
                              const std::map<std::string, std::string>& extraEnv = {},
                              const std::optional<std::string>& terminalInput = std::nullopt,
                              std::optional<std::uint64_t> fileSizeLimit = std::nullopt) {
  testing_support::ProgramStart start = LodforgeStart(args, winePrefix);
  for (const auto& [name, value] : extraEnv) start.env.push_back(name + "=" + value);
  start.terminalInput = terminalInput;
  start.fileSizeLimit = fileSizeLimit;
  if (onErrLine) start.onErrLine = [&onErrLine](testing_support::ProcessId pid, const std::string& line) { onErrLine(line, pid); };
  return RunStart(start);
}

/// The exit code of a program ended at once (kill -9; on Windows TerminateProcess is given it).
inline constexpr int kKilledExitCode = 128 + 9;

/// Ends the started program `pid` at once, as kill -9 does; true when it was ended.
inline bool Kill(testing_support::ProcessId pid) {
#ifdef _WIN32
  return testing_support::EndProgram(pid, kKilledExitCode);
#else
  return ::kill(pid, SIGKILL) == 0;
#endif
}

/// Sends the stop signal `signal` (SIGINT, SIGTERM) to the started program `pid`; true when
/// it went. The cases that send one are skipped where none arrives
/// (testing_support::kCanSendStopSignals).
inline bool SendStop(testing_support::ProcessId pid, int signal) {
#ifdef _WIN32
  ADD_FAILURE() << "no stop signal " << signal << " reaches " << pid << " here";
  return false;
#else
  return ::kill(pid, signal) == 0;
#endif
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

/// A copy of the theater `from` in the folder `to`; its path.
inline std::string CopyTheater(const std::string& from, const std::string& to) {
  fs::copy(from, to, fs::copy_options::recursive);
  return to;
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
