// End-to-end runs of meshmend's subcommand form: paths as a shell hands them over (an
// unquoted "~/" already expanded), the exit code that tells a finished run from a failed
// one, a bad line and an interrupt, the md5 of every file before and after, and the line
// each console run ends with.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/testing/meshmend_run.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/subcommand_line.h"
#include "platform/path_text.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "tools/theater_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace texts = elevtool::texts;
using meshmend_testing::Box;
using meshmend_testing::FilesBelow;
using meshmend_testing::FileState;
using meshmend_testing::RunOptions;
using meshmend_testing::RunResult;
using meshmend_testing::Stage;
using meshmend_testing::TemporariesBelow;
using testing_support::TempDir;

using Files = std::map<std::string, FileState>;

using meshmend_testing::kThreadSanitized;
using meshmend_testing::LevelName;

/// The last line a run wrote to stderr.
std::string LastLine(const std::string& err) {
  std::string text = err;
  if (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t end = text.rfind('\n');
  return end == std::string::npos ? text : text.substr(end + 1);
}

/// A summary line with its elapsed time, which only a pattern can match.
bool IsDoneLine(const std::string& line, std::string_view format, std::initializer_list<std::string_view> args) {
  std::vector<std::string_view> values(args);
  const std::string marker = "@SECONDS@";
  std::string filled = platform::FormatText(format, {values.size() > 0 ? values[0] : marker,
                                                     values.size() > 1 ? values[1] : marker,
                                                     values.size() > 2 ? values[2] : marker, marker});
  std::string pattern;
  for (std::size_t i = 0; i < filled.size();) {
    if (filled.compare(i, marker.size(), marker) == 0) {
      pattern += "[0-9]+\\.[0-9]";
      i += marker.size();
      continue;
    }
    const char c = filled[i++];
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) pattern += '\\';
    pattern += c;
  }
  return std::regex_match(line, std::regex(pattern));
}

class MeshmendSubcommand : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work);
    fs::create_directories(home + "/maps");
    std::string error;
    ASSERT_TRUE(meshmend_testing::WriteFlatDed(ded, &error)) << error;
  }
  /// A theater of 8 level-2 blocks with all six levels at `where`.
  static void MakeTheater(const std::string& where) {
    fixtures::MakeTheaterOptions options;
    options.dir = where;
    options.blocks = 8;
    options.allLevels = true;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  }
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {}) {
    options.cwd = work;
    options.prefix = prefix;
    return meshmend_testing::RunProgram(args, options);
  }
  /// The files `args` leaves when nothing stops it, run on a copy of `theater` as it is.
  Files FinishedRun(std::vector<std::string> args, const std::string& copyName = "finished") {
    const std::string copy = dir / copyName;
    fs::copy(theater, copy, fs::copy_options::recursive);
    for (std::string& arg : args)
      if (arg == theater) arg = copy;
    RunResult run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return FilesBelow(copy);
  }

  TempDir dir;
  std::string prefix = dir / "prefix";
  meshmend_testing::Installation installation{prefix};
  std::string work = dir / "work";
  std::string home = dir / "home";
  /// What bash makes of an unquoted ~/maps/a.ded.
  std::string ded = home + "/maps/a.ded";
  std::string theater = dir / "theater";
};

// The user's line: the shell expanded "~/", which the simulator's form then misses as a
// directive; the subcommand form takes the path as the word it is.
TEST_F(MeshmendSubcommand, AnExpandedHomePathRunsAndAFinishedRunEndsWithZero) {
  MakeTheater(theater);
  const Files before = FilesBelow(theater);
  RunResult refused = Run({"~Elev=2", "0", "3000", ded});
  EXPECT_EQ(refused.exitCode, 2) << refused.err;
  EXPECT_TRUE(refused.Says(ded)) << refused.err;
  EXPECT_EQ(FilesBelow(theater), before);

  const std::vector<std::string> args = {"elev", "--level", "2", "--theater", theater, ded};
  const Files finished = FinishedRun(args);
  RunResult run = Run(args);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const Files after = FilesBelow(theater);
  EXPECT_EQ(after, finished);
  for (const auto& [name, state] : before) EXPECT_EQ(after.at(name) != state, name == LevelName(2)) << name;
  EXPECT_TRUE(IsDoneLine(LastLine(run.err), meshmend::kDoneElev, {ded, "level 2", theater})) << run.err;
  EXPECT_TRUE(TemporariesBelow(theater).empty());
}

// The simulator's form keeps its 1 after a finished run; the subcommand form's same run
// leaves the same bytes.
TEST_F(MeshmendSubcommand, TheSimulatorsFormStillEndsWithOneAfterTheSameRun) {
  const std::string registryTheater = installation.Theater("Fixture");
  MakeTheater(registryTheater);
  theater = registryTheater;
  const Files finished = FinishedRun({"elev", "--level=2", "--theater", theater, ded});
  RunResult run = Run({"~Elev=2", "~" + ded});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(FilesBelow(registryTheater), finished);
  EXPECT_TRUE(IsDoneLine(LastLine(run.err), meshmend::kDoneElev, {ded, "level 2", registryTheater})) << run.err;
}

// Paths relative to the current directory, none mapped through the Wine prefix.
TEST_F(MeshmendSubcommand, RelativePathsAreTakenFromTheCurrentDirectory) {
  theater = work + "/mine";
  MakeTheater(theater);
  const Files before = FilesBelow(theater);
  fs::copy_file(ded, work + "/a.ded");
  RunResult run = Run({"elevsave", "a.ded", "--level", "0", "--theater", "mine", "saved.dat"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(fs::file_size(work + "/saved.dat"), 2u * 512 * 512);
  EXPECT_EQ(FilesBelow(theater), before);  // a save at level 0 writes no level
  EXPECT_TRUE(IsDoneLine(LastLine(run.err), meshmend::kDoneElevSave, {"a.ded", "saved.dat"})) << run.err;
}

// A failed or refused run: exit code 1, and the line says where it stopped and what it kept.
TEST_F(MeshmendSubcommand, AFailedRunEndsWithOneAndSaysWhatItKept) {
  MakeTheater(theater);
  std::string error;
  ASSERT_TRUE(meshmend_testing::WriteFlatDed(dir / "far.ded", &error, 10, 10)) << error;
  const struct {
    const char* what;
    std::vector<std::string> args;
  } refusals[] = {
      {"no such DED", {"elev", "--level", "2", "--theater", theater, home + "/maps/none.ded"}},
      {"a DED wholly outside", {"elev", "--level", "2", "--theater", theater, dir / "far.ded"}},
      {"a replace pair that is not there", {"replace", "--level", "2", "--theater", theater, home + "/none"}},
      // Neither a DED nor a BMP, and no raster any build reads.
      {"the head of a TIFF", {"elev", "--level", "2", "--theater", theater, dir / "cut.tif"}},
  };
  testing_support::WriteBytes(dir / "cut.tif", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0});
  const Files before = FilesBelow(theater);
  for (const auto& c : refusals) {
    SCOPED_TRACE(c.what);
    RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(FilesBelow(theater), before);
    const std::string& target = c.args[0] == "replace" ? home + "/none.l2" : theater;
    EXPECT_EQ(LastLine(run.err), platform::FormatText(meshmend::kStoppedUnchanged, {"2", target})) << run.err;
  }

  // Level 2 missing in a run of levels 0 to 3: the others are done, and the run failed.
  const Files finished = FinishedRun({"elev", "--levels", "0-3", "--theater", theater, ded});
  fs::remove(theater + "/terrain/theater.l2");
  RunResult run = Run({"elev", "--levels", "0-3", "--theater", theater, ded});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(run.Says(Box(texts::kOpenL2, {platform::JoinPath(theater, "terrain/theater.l2")}))) << run.err;
  const Files after = FilesBelow(theater);
  for (const auto& [name, state] : after)
    EXPECT_EQ(state, (name == LevelName(0) || name == LevelName(1) || name == LevelName(3) ? finished : before).at(name))
        << name;
  EXPECT_EQ(LastLine(run.err), "meshmend: stopped at level 2; levels 0, 1 and 3 were saved, the others kept as they were");
}

// A write that fails (the size limit of ulimit -f) fails the run: exit code 1, the file it
// was to replace as it was.
TEST_F(MeshmendSubcommand, AFailedWriteEndsWithOne) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::FileSizeLimit);
  if (kThreadSanitized) GTEST_SKIP() << "the ThreadSanitizer runtime cannot start under a file-size limit";
  MakeTheater(theater);
  const std::string saved = dir / "out/saved.dat";
  fs::create_directories(dir / "out");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string unchanged;  // what the line names
  } cases[] = {
      {"level 0 of a normals run", {"normals", "--theater", theater}, theater},
      {"a saved file", {"elevsave", "--level", "0", "--theater", theater, ded, saved}, saved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Files before = FilesBelow(theater), outBefore = FilesBelow(dir / "out");
    RunOptions options;
    options.fileSizeLimit = 100001;
    RunResult run = Run(c.args, options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(run.Says(std::strerror(EFBIG))) << run.err;
    EXPECT_EQ(FilesBelow(theater), before);
    EXPECT_EQ(FilesBelow(dir / "out"), outBefore);
    EXPECT_EQ(LastLine(run.err), platform::FormatText(meshmend::kStoppedUnchanged, {"0", c.unchanged})) << run.err;
  }
}

// A line the subcommand form does not wholly understand: one line naming the word, the
// usage line, exit code 2, nothing opened, no window (in the Qt front end too).
TEST_F(MeshmendSubcommand, ABadLineEndsWithTwoAndTouchesNothing) {
  MakeTheater(theater);
  const Files before = FilesBelow(theater);
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"elev", "--level", "2", "--theater", theater}, "meshmend elev: MAPFILE is missing"},
      {{"elev", "--level", "8", "--theater", theater, ded}, "meshmend elev: --level \"8\" is outside the levels 0 to 5"},
      {{"elev", "--level", "2", "--levels", "0-2", ded}, "meshmend elev: --level and --levels together"},
      {{"elev", "--level", "2", "--max", "3k", ded}, "meshmend elev: --max \"3k\" is not a whole number"},
      {{"normals", "--theatre", theater}, "meshmend normals: unknown option --theatre"},
      {{"normals", "--name", "Fixture"}, "meshmend normals: --name without --theater"},
      {{"update", "--theater", theater, ded, ded}, "meshmend update: an extra operand \"" + ded + "\""},
  };
  for (const char* ui : {"console", "qt"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ui) + " " + testing::PrintToString(c.args));
      RunOptions options;
      options.ui = ui;
      RunResult run = Run(c.args, options);
      EXPECT_EQ(run.exitCode, 2) << run.err;
      EXPECT_EQ(run.err, c.said + "\n" + elevtool::SubcommandUsage(c.args[0]) + "\n");
      EXPECT_EQ(FilesBelow(theater), before);
    }
  }
  // Its help: the usage on stdout. The program's own names every subcommand beside the
  // simulator's form, and warns of the shell's "~/".
  RunResult help = Run({"replace", "--help"});
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_EQ(help.out, elevtool::SubcommandHelp("replace"));
  RunResult programHelp = Run({"--help"});
  EXPECT_EQ(programHelp.exitCode, 0) << programHelp.err;
  for (const char* word : {"normals", "replace", "update", "elev", "elevsave"})
    EXPECT_NE(programHelp.out.find(std::string("\n  ") + word + " "), std::string::npos) << word;
  EXPECT_NE(programHelp.out.find("~Elev=N"), std::string::npos);
  EXPECT_NE(programHelp.out.find("\"~/\""), std::string::npos);
  EXPECT_EQ(FilesBelow(theater), before);
}

// Ctrl-C (130) and SIGTERM (143) stop a run of levels 0 to 2 during level 1's normals:
// level 0 stays saved as the finished run left it, every other file as it was.
TEST_F(MeshmendSubcommand, AnInterruptedRunEndsWith130Or143AndKeepsWhatItSaved) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  MakeTheater(theater);
  const std::vector<std::string> args = {"elev", "--theater", theater, "--levels", "0-2", ded};
  const Files finished = FinishedRun(args);
  const Files before = FilesBelow(theater);
  const struct {
    int signal;
    int exitCode;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exitCode);
    fs::remove_all(theater);
    MakeTheater(theater);
    RunOptions options;
    options.env = {"THEATER_THREADS=1"};
    bool sent = false;
    options.onLine = [&](testing_support::ProcessId pid, const std::string& line) {
      if (line == Stage(texts::kStageBuildMatrix, 1) && !sent) {
        sent = true;
        meshmend_testing::SendStop(pid, c.signal);
      }
    };
    RunResult run = Run(args, options);
    ASSERT_TRUE(sent) << run.err;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const Files after = FilesBelow(theater);
    for (const auto& [name, state] : after)
      EXPECT_EQ(state, (name == LevelName(0) ? finished : before).at(name)) << name;
    EXPECT_EQ(LastLine(run.err),
              platform::FormatText(meshmend::kCancelledSomeSaved, {LevelName(0), theater}))
        << run.err;
    EXPECT_TRUE(TemporariesBelow(theater).empty());
  }
}

}  // namespace
