// Start-up before any job runs: joining the arguments, the stops of the command line, a
// main window that cannot be created, and the theater reaching the window title.
#include "elevtool/app/startup.h"

#include <gtest/gtest.h>

#include <vector>

#include "elevtool/app/command_line_join.h"
#include "elevtool/app/own_options.h"
#include "elevtool/elevtool_texts.h"
#include "platform/recording.h"

namespace meshmend {
namespace {

namespace texts = elevtool::texts;

TEST(JoinCommandLine, JoinsWithBlanksAndQuotesArgumentsHoldingBlanks) {
  const struct {
    std::vector<const char*> argv;
    std::string line;
  } cases[] = {
      {{"meshmend"}, ""},
      {{"meshmend", "~Replace=2", "~/x/theater.l2"}, "~Replace=2 ~/x/theater.l2"},
      {{"meshmend", "~Replace=2", "~/my dir/theater.l2"}, "~Replace=2 \"~/my dir/theater.l2\""},
      {{"meshmend", "@My Theater", "@/sim/my theater"}, "\"@My Theater\" \"@/sim/my theater\""},
      // Quoted by the user already: passed on as written.
      {{"meshmend", "~Update", "~\"C:\\a b\\s.dat\""}, "~Update ~\"C:\\a b\\s.dat\""},
      // One argument is the whole line, blanks and all.
      {{"meshmend", "~Elev=2 0 3000 ~/maps/a.ded"}, "~Elev=2 0 3000 ~/maps/a.ded"},
      {{"meshmend", "", "~Update"}, " ~Update"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinCommandLine(static_cast<int>(c.argv.size()), c.argv.data()), c.line) << c.line;
}

// A joined path with blanks comes out of the grammar whole: the quotes added for it are
// the grammar's quotes.
TEST(JoinCommandLine, QuotedPathsReachTheGrammarWhole) {
  const char* replace[] = {"meshmend", "~Replace=3", "~/my dir/theater.l3"};
  elevtool::CommandLineParse r = elevtool::ParseCommandLine(JoinCommandLine(3, replace));
  EXPECT_TRUE(r.settings.replaceMode);
  EXPECT_EQ(r.settings.currentLevel, 3);
  EXPECT_EQ(r.settings.userFile, "/my dir/theater");

  const char* save[] = {"meshmend", "~ElevSave=0", "0", "3000", "35", "124", "~/in put/a.bmp", "~/out put/s.dat"};
  elevtool::CommandLineParse s = elevtool::ParseCommandLine(JoinCommandLine(8, save));
  EXPECT_EQ(s.stop, elevtool::CommandLineStop::None);
  EXPECT_EQ(s.settings.mapFile, "/in put/a.bmp");
  EXPECT_EQ(s.settings.userFile, "/out put/s.dat");
  EXPECT_TRUE(s.settings.bmpInput);

  const char* over[] = {"meshmend", "@Korea", "@/sim/my korea"};
  elevtool::CommandLineParse o = elevtool::ParseCommandLine(JoinCommandLine(3, over));
  EXPECT_EQ(o.settings.overrideDirectory, "/sim/my korea");
}

// Help and version are the words in front of the grammar's first "~" or "@".
TEST(FindOwnWords, HelpAndVersionSpellingsInFrontOfTheDirective) {
  const struct {
    const char* line;
    bool help, version;
  } cases[] = {
      {"--help", true, false}, {"-help", true, false}, {"/HELP", true, false}, {"-h", true, false},
      {"/h", true, false},     {"-?", true, false},    {"/?", true, false},    {" -H ", true, false},
      {"--version", false, true}, {"-Version", false, true}, {"/version", false, true},
      {"--help --version", true, true},
      {"--help ~Update ~s.dat", true, false},
      {"", false, false}, {"/?x", false, false}, {"--helps", false, false}, {"-v", false, false},
      {"~Replace=2 ~/-h", false, false}, {"~Update ~--version", false, false}, {"@-h @/x", false, false},
  };
  for (const auto& c : cases) {
    OwnWords own = FindOwnWords(c.line);
    EXPECT_EQ(own.help, c.help) << c.line;
    EXPECT_EQ(own.version, c.version) << c.line;
  }
}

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
    ranSettings = settings;
    theaterDir = theater.theaterDir;
  }

  platform::RecordingMessages messages;
  bool canCreate = true;
  int created = 0;
  bool ran = false;
  elevtool::RunSettings ranSettings;
  std::string theaterDir;
  std::vector<std::string> titles;
};

struct Startup : ::testing::Test {
  platform::MapRegistry registry;
  FakeFrontEnd frontEnd;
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
    FakeFrontEnd fresh;
    EXPECT_EQ(RunMeshmend(c.line, fresh, environment), 1) << c.line;
    ASSERT_EQ(fresh.messages.shown.size(), 1u) << c.line;
    EXPECT_EQ(fresh.messages.shown[0].text, c.box.text);
    EXPECT_EQ(fresh.messages.shown[0].caption, c.box.caption);
    EXPECT_EQ(fresh.created, 0);
    EXPECT_FALSE(fresh.ran);
  }
}

TEST_F(Startup, AWindowThatCannotBeCreatedEndsWithZero) {
  frontEnd.canCreate = false;
  EXPECT_EQ(RunMeshmend("", frontEnd, environment), 0);
  ASSERT_EQ(frontEnd.messages.shown.size(), 1u);
  EXPECT_EQ(frontEnd.messages.shown[0].text, texts::kCouldNotStart.text);
  EXPECT_FALSE(frontEnd.ran);
}

TEST_F(Startup, TheTheaterDirectoryBecomesTheTitleAndTheRunEndsWithOne) {
  EXPECT_EQ(RunMeshmend("~Update ~/x.dat @Korea @/sim/korea", frontEnd, environment), 1);
  EXPECT_TRUE(frontEnd.ran);
  EXPECT_TRUE(frontEnd.messages.shown.empty());
  ASSERT_FALSE(frontEnd.titles.empty());
  EXPECT_EQ(frontEnd.titles.front(), texts::kProgramTitle);
  EXPECT_EQ(frontEnd.titles.back(), "/sim/korea");
  EXPECT_EQ(frontEnd.theaterDir, "/sim/korea");
  EXPECT_FALSE(frontEnd.ranSettings.updateMode);  // the "@" form looks at no "~" directive
}

TEST_F(Startup, TheBmpUsageBoxInformsAndTheRunGoesOn) {
  EXPECT_EQ(RunMeshmend("~Elev=2 0 3000 ~/maps/a.bmp", frontEnd, environment), 1);
  ASSERT_EQ(frontEnd.messages.shown.size(), 1u);
  EXPECT_EQ(frontEnd.messages.shown[0].caption, texts::kBmpMissingArguments.caption);
  EXPECT_EQ(frontEnd.messages.shown[0].text, texts::kElevUsage);
  EXPECT_TRUE(frontEnd.ran);
  EXPECT_TRUE(frontEnd.ranSettings.bmpInput);
}

}  // namespace
}  // namespace meshmend
