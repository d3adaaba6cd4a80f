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
