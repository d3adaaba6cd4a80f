// lodforge where Qt cannot open its display (a stale DISPLAY, THEATER_UI=qt without a
// server): the program says so in one line and does its console run, never aborting.
// An X display and Qt are Linux's only: the Windows build has neither.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/testing/lodforge_run.h"
#include "platform/testing/dead_display.h"
#include "platform/testing/program_run.h"
#include "platform/text_util.h"

namespace lodforge {
namespace {

namespace fs = std::filesystem;
using namespace lodforge_testing;
using testing_support::TempDir;

// Runs lodforge as a user would under `display`, with THEATER_UI=`ui` when given.
testing_support::ProgramRun RunUnder(const std::string& display, const char* ui, const std::vector<std::string>& args,
                                     const TempDir& temp) {
  testing_support::ProgramStart start;
  start.program = kLodforge;
  start.args = args;
  start.env = {"WINEPREFIX=" + (temp / "wine")};
  start.outPath = temp / "stdout.txt";
  return testing_support::StartProgram(testing_support::UnderDisplay(start, display, ui));
}

TEST(LodforgeWithoutDisplay, FallsBackToTheConsoleRunAndSaysSoOnce) {
  const std::string display = testing_support::DeadDisplay();
  const std::string fallback = testing_support::ConsoleInsteadOfQt(kProgramName, display);
  for (const char* ui : {static_cast<const char*>(nullptr), "qt"}) {
    SCOPED_TRACE(ui ? "THEATER_UI=qt" : "no THEATER_UI");
    TempDir temp;
    const std::string console = MakeFixture(temp / "console", 4);
    const std::string fallen = MakeFixture(temp / "fallen", 4);
    ProgramRun expected = RunLodforge({"/auto", console}, temp / "wine");
    ASSERT_EQ(expected.exitCode, 0) << expected.err;

    testing_support::ProgramRun run = RunUnder(display, ui, {"/auto", fallen}, temp);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.rfind(fallback, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find(fallback, 1), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(platform::FormatText(kConsoleDirectoryLine, {fallen})), std::string::npos) << run.err;
    EXPECT_EQ(TheaterFiles(fallen), TheaterFiles(console)) << Differences(TheaterFiles(console), TheaterFiles(fallen));
  }
}

// A refusal on the console after the fallback is the console's refusal, files untouched.
TEST(LodforgeWithoutDisplay, AMissingInputIsRefusedAsOnTheConsole) {
  TempDir temp;
  const std::string dir = MakeFixture(temp / "theater", 2);
  fs::remove(dir + "/texture/texture.bin");
  const auto before = TheaterFiles(dir);
  const std::string display = testing_support::DeadDisplay();
  testing_support::ProgramRun run = RunUnder(display, nullptr, {"/auto", dir}, temp);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err.rfind(testing_support::ConsoleInsteadOfQt(kProgramName, display), 0), 0u) << run.err;
  EXPECT_NE(run.err.find(platform::FormatText(kNoTextureBin, {dir + "/texture/texture.bin"})), std::string::npos)
      << run.err;
  EXPECT_EQ(TheaterFiles(dir), before) << Differences(before, TheaterFiles(dir));
}

// What the help and version lines print needs no front end: no display is tried at all.
TEST(LodforgeWithoutDisplay, HelpAndVersionTryNoDisplay) {
  TempDir temp;
  for (const char* option : {"--help", "/version"}) {
    SCOPED_TRACE(option);
    testing_support::ProgramRun run = RunUnder(testing_support::DeadDisplay(), nullptr, {option}, temp);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.out.empty());
  }
}

}  // namespace
}  // namespace lodforge
#endif
