#pragma once
// The end-to-end tests' view of meshmend: the binary started with a Wine prefix, a front
// end and a working directory; its stage lines and boxes as the console prints them; and
// the state of every file of a theater (md5 and permission bits), to tell what a run
// changed.

#include <gtest/gtest.h>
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
#include "platform/testing/program_run.h"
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
  return testing_support::StartProgram(start);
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

}  // namespace meshmend_testing
