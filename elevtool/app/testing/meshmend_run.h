#pragma once
// The end-to-end tests' view of meshmend: the binary started with a Wine prefix, a front
// end and a working directory; its stage lines and boxes as the console prints them; and
// the state of every file of a theater (md5 and permission bits), to tell what a run
// changed; the simulator's installation it finds the current theater in.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elevtool/elevtool_texts.h"
#include "platform/path_text.h"
#include "platform/testing/program_run.h"
#include "platform/testing/registry_setup.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "terrain/testing/file_states.h"
#include "tools/elev/elev_fixture.h"

namespace meshmend_testing {

inline constexpr const char* kProgram = THEATER_BINARY_DIR "/elevtool/app/meshmend";

// The ThreadSanitizer runtime writes a file of its own before main, so a program started
// under a file-size limit dies at once; the write-failure cases run in the other builds.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadSanitized = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kThreadSanitized = true;
#else
inline constexpr bool kThreadSanitized = false;
#endif
#else
inline constexpr bool kThreadSanitized = false;
#endif

/// A theater's level-file name, as FilesBelow names it.
inline std::string LevelName(int level) { return "terrain/theater.l" + std::to_string(level); }

using RunResult = testing_support::ProgramRun;

struct RunOptions {
  std::string cwd;
  std::string prefix;                 ///< $WINEPREFIX
  std::string ui = "console";
  std::vector<std::string> env;       ///< more NAME=value entries
  /// Called for each line the program writes to stderr, as it comes.
  std::function<void(testing_support::ProcessId, const std::string&)> onLine;
  /// The size no file the program writes may reach (ulimit -f).
  std::optional<std::uint64_t> fileSizeLimit;
};

/// `text` with each CR LF made an LF.
inline std::string WithoutCarriageReturns(std::string_view text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain.push_back(text[i]);
  return plain;
}

inline RunResult RunProgram(const std::vector<std::string>& args, const RunOptions& options) {
  testing_support::ProgramStart start;
  start.program = kProgram;
  start.args = args;
  // The caller's thread limit passes on unless the test sets its own.
  start.env = {"WINEPREFIX=" + options.prefix, "THEATER_UI=" + options.ui, "QT_QPA_PLATFORM=offscreen"};
  start.env.insert(start.env.end(), options.env.begin(), options.env.end());
  start.cwd = options.cwd;
  start.outPath = options.cwd + "/stdout.txt";
  start.fileSizeLimit = options.fileSizeLimit;
  // Lines are handed on as soon as they arrive, so a test can react to a stage.
  start.onErrLine = options.onLine;
  RunResult run = testing_support::StartProgram(start);
  // Windows's C runtime writes each line end of the console's text as CR LF; the texts are
  // compared as the program composed them.
  if (testing_support::kWindows) {
    run.out = WithoutCarriageReturns(run.out);
    run.err = WithoutCarriageReturns(run.err);
  }
  return run;
}

/// The stage titles of a console run, in order (each stage prints its title alone first).
inline std::vector<std::string> Stages(const std::string& err) {
  std::vector<std::string> stages;
  std::size_t start = 0;
  while (start < err.size()) {
    std::size_t end = err.find('\n', start);
    if (end == std::string::npos) end = err.size();
    std::string line = err.substr(start, end - start);
    if (line.size() > 1 && line.back() == ':' && line.find(" - ") != std::string::npos) stages.push_back(line);
    start = end + 1;
  }
  return stages;
}

inline std::string Stage(std::string_view format, int level) {
  return platform::FormatText(format, {std::to_string(level)});
}

/// A box as the console prints it, without the line end.
inline std::string Box(const elevtool::texts::Box& box, std::initializer_list<std::string_view> args = {}) {
  return std::string(box.caption) + ": " + platform::FormatText(box.text, args);
}

// The simulator's registry in a Wine prefix: the current theater and the installation
// directory C:\Sim.
inline std::string SystemReg(std::string_view curTheater, std::string_view baseDir = "C:\\\\Sim") {
  std::string reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  reg += "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1700000000\n\"curTheater\"=\"" + std::string(curTheater) + "\"\n\n";
  reg += "[Software\\\\Brightvale\\\\Vantor\\\\Vantor] 1700000000\n\"baseDir\"=\"" + std::string(baseDir) + "\"\n";
  return reg;
}

/// The simulator's installation a case runs meshmend in: the registry names the current
/// theater and the installation directory, whose terrdata/ holds the theaters. On Linux the
/// registry is <prefix>/system.reg and the directory C:\Sim, i.e. <prefix>/dosdevices/c:/Sim;
/// on Windows the registry is the system's own (one for all such cases, which take turns)
/// and the directory <prefix>\Sim, its native path the registry's value.
class Installation {
 public:
  explicit Installation(std::string prefix, std::string_view curTheater = "Fixture")
      : prefix_(std::move(prefix)),
        dir_(testing_support::kWindows ? platform::JoinPath(prefix_, "Sim") : prefix_ + "/dosdevices/c:/Sim") {
    SetCurrentTheater(curTheater);
  }
  /// The registry's current theater becomes `curTheater` (again the registry's values, should
  /// another installation's have taken their place meanwhile).
  void SetCurrentTheater(std::string_view curTheater) {
    registry_.reset();
    const std::string baseDir = testing_support::kWindows ? dir_ : "C:\\Sim";
    registry_.emplace(prefix_, std::vector<testing_support::RegistryValue>{
                                   {"Software\\Brightvale\\Vantor\\4.0", "curTheater", std::string(curTheater)},
                                   {"Software\\Brightvale\\Vantor\\Vantor", "baseDir", baseDir}});
    EXPECT_TRUE(registry_->Ok()) << "the registry's values for " << curTheater;
  }
  /// $WINEPREFIX for the program.
  const std::string& Prefix() const { return prefix_; }
  /// The installation directory, as this system opens it.
  const std::string& Dir() const { return dir_; }
  /// The theater `name` of terrdata, its path as the program composes it.
  std::string Theater(std::string_view name) const { return platform::JoinPath(dir_, "terrdata/" + std::string(name)); }

 private:
  std::string prefix_;
  std::string dir_;
  std::optional<testing_support::RegistrySetup> registry_;
};

/// The exit code of a program ended at once (kill -9; on Windows TerminateProcess is given it).
inline constexpr int kKilledExitCode = 128 + 9;

/// Ends the started program `pid` at once, as kill -9 does: nothing of it runs after.
inline void Kill(testing_support::ProcessId pid) {
#ifdef _WIN32
  EXPECT_TRUE(testing_support::EndProgram(pid, kKilledExitCode)) << pid;
#else
  ::kill(pid, SIGKILL);
#endif
}

/// Sends the stop signal `signal` (SIGINT, SIGTERM) to the started program `pid`; the cases
/// that send one are skipped where it cannot arrive (testing_support::kCanSendStopSignals).
inline void SendStop(testing_support::ProcessId pid, int signal) {
#ifdef _WIN32
  ADD_FAILURE() << "no stop signal " << signal << " reaches " << pid << " here";
#else
  ::kill(pid, signal);
#endif
}

/// Writes to `path` a DED of elevation 100 throughout, its south-west cell at (`south`,
/// `west`), `longitudeCells` cells west to east: the elevation runs' usual map. False,
/// with `error` saying why, when it cannot be written.
inline bool WriteFlatDed(const std::string& path, std::string* error, int south = 35, int west = 124,
                         int longitudeCells = 1) {
  elev_fixtures::DedOptions ded;
  ded.south = south;
  ded.west = west;
  ded.longitudeCells = longitudeCells;
  ded.pattern = elev_fixtures::DedPattern::Constant;
  ded.constant = 100;
  return elev_fixtures::WriteDed(ded, path, error);
}

inline void WriteText(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

using testing_support::FilesBelow;
using testing_support::FileState;
using testing_support::Md5Of;
using testing_support::TemporariesBelow;

/// What the console run `args` leaves when nothing stops it: the files of a copy of the
/// current theater `name` of `installation` as it is now, after the run in an installation
/// of its own below `scratch`. Such a run (normals, Elev) ends with 1.
inline testing_support::FileStates FinishedConsoleRun(const std::vector<std::string>& args,
                                                      Installation& installation, std::string_view name,
                                                      const std::filesystem::path& scratch) {
  namespace fs = std::filesystem;
  testing_support::FileStates files;
  {
    Installation other((scratch / "reference").string(), name);
    const std::string otherTheater = other.Theater(name);
    fs::remove_all(otherTheater);
    fs::create_directories(fs::path(otherTheater).parent_path());
    fs::copy(installation.Theater(name), otherTheater, fs::copy_options::recursive);
    RunOptions options;
    options.prefix = other.Prefix();
    options.cwd = (scratch / "reference-work").string();
    fs::create_directories(options.cwd);
    RunResult run = RunProgram(args, options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    files = FilesBelow(otherTheater);
  }
  // On Windows both installations are the one registry's: this one's values again.
  installation.SetCurrentTheater(name);
  return files;
}

}  // namespace meshmend_testing
