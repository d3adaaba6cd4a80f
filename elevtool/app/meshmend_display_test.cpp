// meshmend where Qt cannot open its display: with only a stale DISPLAY it says so in one
// line and does its console run; with THEATER_UI=qt it ends where the main window cannot be
// created, touching nothing. Never an abort. X displays and Qt are Linux's only: the
// Windows build has the console front end alone.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <filesystem>
#include <string>
#include <vector>

#include "elevtool/app/testing/meshmend_run.h"
#include "elevtool/elevtool_texts.h"
#include "platform/testing/dead_display.h"
#include "platform/testing/temp_dir.h"
#include "tools/theater_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace texts = elevtool::texts;
using meshmend_testing::FilesBelow;
using meshmend_testing::RunResult;
using testing_support::TempDir;

class MeshmendWithoutDisplay : public ::testing::Test {
 protected:
  std::string MakeTheater(const std::string& name) {
    fixtures::MakeTheaterOptions options;
    options.dir = dir / name;
    options.blocks = 4;
    options.allLevels = true;
    std::string error;
    EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
    return options.dir;
  }

  // Runs meshmend as a user would under the stale display, with THEATER_UI=`ui` when given.
  RunResult RunUnder(const char* ui, const std::vector<std::string>& args) {
    testing_support::ProgramStart start;
    start.program = meshmend_testing::kProgram;
    start.args = args;
    start.env = {"WINEPREFIX=" + (dir / "wine")};
    start.cwd = workDir;
    start.outPath = dir / "stdout.txt";
    return testing_support::StartProgram(testing_support::UnderDisplay(start, display, ui));
  }

  void SetUp() override { fs::create_directories(workDir); }

  TempDir dir;
  const std::string workDir = dir / "work";
  const std::string display = testing_support::DeadDisplay();
};

TEST_F(MeshmendWithoutDisplay, AStaleDisplayGivesTheConsoleRunAndOneLineSayingSo) {
  const std::string console = MakeTheater("console"), fallen = MakeTheater("fallen");
  meshmend_testing::RunOptions options;
  options.cwd = workDir;
  options.prefix = dir / "wine";
  RunResult expected = meshmend_testing::RunProgram({"@Fixture", "@" + console}, options);
  ASSERT_EQ(expected.exitCode, 1) << expected.err;

  RunResult run = RunUnder(nullptr, {"@Fixture", "@" + fallen});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const std::string fallback = testing_support::ConsoleInsteadOfQt("meshmend", display);
  EXPECT_EQ(run.err.rfind(fallback, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find(fallback, 1), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Theater: " + fallen + "\n"), std::string::npos) << run.err;
  EXPECT_EQ(FilesBelow(fallen), FilesBelow(console));
  EXPECT_NE(FilesBelow(fallen), FilesBelow(MakeTheater("untouched")));  // the run did change the levels
}

// kExitNoWindow and the box of start-up's "couldn't start" path, printed since no box can
// be shown; the theater and the working directory as they were.
TEST_F(MeshmendWithoutDisplay, QtAskedForByNameEndsWhereNoWindowCanBeCreated) {
  const std::string theater = MakeTheater("theater");
  const auto before = FilesBelow(theater);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"@Fixture", "@" + theater},
                                               std::vector<std::string>{}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    RunResult run = RunUnder("qt", args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, meshmend_testing::Box(texts::kCouldNotStart) + "\n");
    EXPECT_EQ(FilesBelow(theater), before);
    EXPECT_TRUE(fs::is_empty(workDir));
  }
}

}  // namespace

#endif  // _WIN32
