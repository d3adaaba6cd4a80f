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
#include "terrain/block_digest.h"

namespace meshmend_testing {

inline constexpr const char* kProgram = THEATER_BINARY_DIR "/elevtool/app/meshmend";

using RunResult = testing_support::ProgramRun;

struct RunOptions {
  std::string cwd;
  std::string prefix;                 ///< $WINEPREFIX
  std::string ui = "console";
  std::vector<std::string> env;       ///< more NAME=value entries
  /// Called for each line the program writes to stderr, as it comes.
  std::function<void(pid_t, const std::string&)> onLine;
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
  return elevtool::texts::FormatText(format, {std::to_string(level)});
}

/// A box as the console prints it, without the line end.
inline std::string Box(const elevtool::texts::Box& box, std::initializer_list<std::string_view> args = {}) {
  return std::string(box.caption) + ": " + elevtool::texts::FormatText(box.text, args);
}

// The simulator's registry in a Wine prefix: the current theater and the installation
// directory C:\Sim.
inline std::string SystemReg(std::string_view curTheater, std::string_view baseDir = "C:\\\\Sim") {
  std::string reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n";
  reg += "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1700000000\n\"curTheater\"=\"" + std::string(curTheater) + "\"\n\n";
  reg += "[Software\\\\Brightvale\\\\Vantor\\\\Vantor] 1700000000\n\"baseDir\"=\"" + std::string(baseDir) + "\"\n";
  return reg;
}

inline void WriteText(const std::string& path, std::string_view text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

/// What a file is: its md5 and permission bits (a link: where it points).
struct FileState {
  std::string md5;
  unsigned mode = 0;
  std::string link;
  friend bool operator==(const FileState&, const FileState&) = default;
};

inline std::string Md5Of(const std::string& path) {
  std::vector<std::uint8_t> bytes = testing_support::ReadBytes(path);
  terrain::BlockDigest digest = terrain::Md5(bytes.data(), bytes.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 15]);
  }
  return hex;
}

/// Every file below `dir` by its path relative to `dir`, links as links.
inline std::map<std::string, FileState> FilesBelow(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, FileState> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string path = entry.path().string();
    struct stat info = {};
    if (lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
    FileState state;
    state.mode = info.st_mode & 07777;
    if (S_ISLNK(info.st_mode)) {
      state.link = fs::read_symlink(entry.path()).string();
    } else {
      state.md5 = Md5Of(path);
    }
    files[entry.path().lexically_relative(dir).string()] = state;  // a link named as itself
  }
  return files;
}

/// The temporaries of a save (".tmp-<pid>-<name>") below `dir`.
inline std::vector<std::string> TemporariesBelow(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".tmp-")) found.push_back(entry.path().string());
  return found;
}

}  // namespace meshmend_testing
