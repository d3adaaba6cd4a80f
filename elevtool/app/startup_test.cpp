// Start-up before any job runs: the stops of the command line, a main window that cannot
// be created, and the theater reaching the window title.
#include "elevtool/app/startup.h"

#include <gtest/gtest.h>

#include <vector>

#include "elevtool/elevtool_texts.h"
#include "platform/testing/recording.h"

namespace meshmend {
namespace {

namespace texts = elevtool::texts;

// Stands in for a real front end and records what start-up asks of it. Run returns at once and
// hands the preset outcome to NoteOutcome, so the exit code still comes from the real
// FrontEnd::ExitCode.
class FakeFrontEnd final : public FrontEnd {
 public:
  platform::Messages& Messages() override { return messages; }
  bool CreateMainWindow() override {
    ++created;
    return canCreate;
  }
  void SetTitle(std::string_view title) override { titles.emplace_back(title); }
  void Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) override {
    ran = true;
    // Copied, because both arguments refer to locals of RunSettingsOf that are gone when the test
    // looks at them.
    ranSettings = settings;
    theaterDir = theater.theaterDir;
    NoteOutcome(outcome);
  }

  platform::RecordingMessages messages;
  bool canCreate = true;
  int created = 0;
  bool ran = false;
  elevtool::RunSettings ranSettings;
  elevtool::RunOutcome outcome;  ///< how the run is to end
  std::string theaterDir;
  std::vector<std::string> titles;
};

struct Startup : ::testing::Test {
  platform::MapRegistry registry;
  FakeFrontEnd frontEnd;
  // Holds a reference to the registry member, which therefore has to be declared before it.
  StartupEnvironment environment{registry, platform::PathMapper("/prefix"), "/work"};
};

TEST_F(Startup, MissingFileNamesEndBeforeAnyWindow) {
  const struct {
    const char* line;
    const texts::Box& box;
  } cases[] = {
      {"~Elev=2 0 3000", texts::kNoMapFile},
      {"~ElevSave=0 0 3000 35 124 ~/maps/a.ded", texts::kNoSaveFile},
  };
  for (const auto& c : cases) {
    // A new front end for each case, so that the counts of boxes and windows start from zero.
    FakeFrontEnd fresh;
    EXPECT_EQ(RunMeshmend(c.line, fresh, environment), 1) << c.line;
    // ASSERT rather than EXPECT, as the next lines read shown[0].
    ASSERT_EQ(fresh.messages.shown.size(), 1u) << c.line;
    EXPECT_EQ(fresh.messages.shown[0].text, c.box.text);
    EXPECT_EQ(fresh.messages.shown[0].caption, c.box.caption);
    EXPECT_EQ(fresh.created, 0);
    EXPECT_FALSE(fresh.ran);
  }
}

TEST_F(Startup, AWindowThatCannotBeCreatedEndsWithZero) {
  frontEnd.canCreate = false;
  // The 0 is kExitNoWindow and does not mean success; the box and the missing run tell that
  // start-up stopped.
  EXPECT_EQ(RunMeshmend("", frontEnd, environment), 0);
  ASSERT_EQ(frontEnd.messages.shown.size(), 1u);
  EXPECT_EQ(frontEnd.messages.shown[0].text, texts::kCouldNotStart.text);
  EXPECT_FALSE(frontEnd.ran);
}

TEST_F(Startup, TheTheaterDirectoryBecomesTheTitleAndTheRunEndsWithOne) {
  // The 1 is kExitAfterRun, which a run that went well gives too, so the test also checks that Run
  // was reached.
  EXPECT_EQ(RunMeshmend("~Update ~/x.dat @Korea @/sim/korea", frontEnd, environment), 1);
  EXPECT_TRUE(frontEnd.ran);
  EXPECT_TRUE(frontEnd.messages.shown.empty());
  ASSERT_FALSE(frontEnd.titles.empty());
  // The program's title is set before discovery and the theater directory after it, hence first
  // and last in the list.
  EXPECT_EQ(frontEnd.titles.front(), texts::kProgramTitle);
  EXPECT_EQ(frontEnd.titles.back(), "/sim/korea");
  EXPECT_EQ(frontEnd.theaterDir, "/sim/korea");
  EXPECT_FALSE(frontEnd.ranSettings.updateMode);  // the "@" form looks at no "~" directive
}

TEST_F(Startup, TheBmpUsageBoxInformsAndTheRunGoesOn) {
  // A refused line also ends with 1, as in the missing file name cases, so the exit code alone
  // does not show that the run went on; the ran flag below does.
  EXPECT_EQ(RunMeshmend("~Elev=2 0 3000 ~/maps/a.bmp", frontEnd, environment), 1);
  ASSERT_EQ(frontEnd.messages.shown.size(), 1u);
  EXPECT_EQ(frontEnd.messages.shown[0].caption, texts::kBmpMissingArguments.caption);
  EXPECT_EQ(frontEnd.messages.shown[0].text, texts::kElevUsage);
  EXPECT_TRUE(frontEnd.ran);
  EXPECT_TRUE(frontEnd.ranSettings.bmpInput);
}

// Only the first argument counts and its case matters: "Normals" is no subcommand word, and "elev"
// in second place changes nothing. No arguments at all means the simulator's form.
TEST_F(Startup, TheFirstArgumentChoosesTheForm) {
  const struct {
    std::vector<std::string> args;
    CommandForm form;
  } cases[] = {
      {{}, CommandForm::Simulator},
      {{"elev", "--level", "2", "/a.ded"}, CommandForm::Subcommand},
      {{"normals"}, CommandForm::Subcommand},
      {{"Normals"}, CommandForm::Simulator},
      {{"~Elev=2", "elev"}, CommandForm::Simulator},
      {{"$TW", "normals"}, CommandForm::Simulator},
  };
  for (const auto& c : cases) EXPECT_EQ(CommandLine{c.args}.Form(), c.form) << testing::PrintToString(c.args);
  // The simulator's form reads the arguments joined, a blank-holding one in quotes.
  EXPECT_EQ((CommandLine{{"~Replace=2", "~/my dir/theater.l2"}}.Line()), "~Replace=2 \"~/my dir/theater.l2\"");
}

TEST_F(Startup, TheSubcommandFormsExitCodeTellsHowTheRunEnded) {
  const struct {
    elevtool::RunEnd end;
    int subcommand;
  } cases[] = {
      {elevtool::RunEnd::Finished, 0},
      {elevtool::RunEnd::Failed, 1},
      {elevtool::RunEnd::Interrupted, 130},
  };
  for (const auto& c : cases) {
    FakeFrontEnd subcommand, simulator;
    // Both front ends get the same end, so a difference in their exit codes can only come from the
    // form.
    subcommand.outcome.end = simulator.outcome.end = c.end;
    // The theater is named on the line because the fixture's registry has no entries to discover
    // one from.
    EXPECT_EQ(RunMeshmend(CommandLine{{"normals", "--theater", "/sim/korea"}}, subcommand, environment), c.subcommand);
    EXPECT_EQ(subcommand.theaterDir, "/sim/korea");
    EXPECT_TRUE(subcommand.ranSettings.nativePaths);
    // The simulator's form ends with 1 whatever the run did.
    EXPECT_EQ(RunMeshmend(CommandLine{{"@korea", "@/sim/korea"}}, simulator, environment), 1);
    EXPECT_FALSE(simulator.ranSettings.nativePaths);
  }
  // No window is a failed run in the subcommand form (0 in the simulator's).
  FakeFrontEnd noWindow;
  noWindow.canCreate = false;
  // The form is passed down to the window check, so this gives kExitFailed where the simulator's
  // line gives kExitNoWindow.
  EXPECT_EQ(RunMeshmend(CommandLine{{"normals"}}, noWindow, environment), 1);
  EXPECT_FALSE(noWindow.ran);
  // A line it cannot use: its box, exit code 2, no window.
  FakeFrontEnd refused;
  // Level 9 fails while the line is read, before RunSettingsOf would create a window.
  EXPECT_EQ(RunMeshmend(CommandLine{{"elev", "--level", "9", "/a.ded"}}, refused, environment), 2);
  EXPECT_EQ(refused.created, 0);
  ASSERT_EQ(refused.messages.shown.size(), 1u);
  // Compares the first line only; the subcommand's usage follows the line break in the same box.
  EXPECT_EQ(refused.messages.shown[0].text.substr(0, refused.messages.shown[0].text.find('\n')),
            "meshmend elev: --level \"9\" is outside the levels 0 to 5");
}

}  // namespace
}  // namespace meshmend
