/*
 * Checks BuildServices against recording fakes: each test calls the services, then compares the
 * ordered event strings or message boxes the fakes collected. Every test builds its own fakes, so
 * counters and quit state can't carry over, and comparing whole event lists also catches extra or
 * missing calls.
 */
#include "builder/build_services.h"

#include <gtest/gtest.h>

#include "builder/builder_test_support.h"

namespace builder {

TEST(BuildServices, ProgressRangeKeepsItsLow16Bits) {
  builder_test::Services s;
  s.services.BeginProgress("Pass", 70000);
  s.services.BeginProgress("Pass", 65535);
  s.services.BeginProgress("Pass", 65536);
  s.services.BeginProgress("Pass", 0);
  // 70000 - 65536 = 4464, while 65535 passes unchanged and 65536 wraps to 0, just like a real 0.
  EXPECT_EQ(s.progress.events, (std::vector<std::string>{"begin Pass 4464", "begin Pass 65535", "begin Pass 0",
                                                          "begin Pass 0"}));
}

TEST(BuildServices, FailAndQuitShowsOneOkBoxThenRecordsTheQuit) {
  builder_test::Services s;
  EXPECT_FALSE(s.services.QuitRequested());
  // The returned 0 is separate from the exit code 1 checked below.
  EXPECT_EQ(s.services.FailAndQuit("Cant read L2 file"), 0);
  ASSERT_EQ(s.messages.shown.size(), 1u);
  EXPECT_EQ(s.messages.shown[0].caption, "lodforge");
  EXPECT_EQ(s.messages.shown[0].text, "Cant read L2 file");
  EXPECT_EQ(s.messages.shown[0].buttons, platform::MessageButtons::Ok);
  EXPECT_TRUE(s.services.QuitRequested());
  EXPECT_EQ(s.services.QuitExitCode(), 1);
}

TEST(BuildServices, StepsCountersAndCancelGoToTheProgress) {
  builder_test::Services s;
  s.services.StepProgress();
  s.services.SetCounterText(platform::ProgressField::SecondCounter, "fbm: 3");
  EXPECT_FALSE(s.services.CancelRequested());
  // Set after a first false answer, so a cached result would fail here.
  s.progress.cancel = true;
  EXPECT_TRUE(s.services.CancelRequested());
  EXPECT_EQ(s.progress.events, (std::vector<std::string>{"step", "text second fbm: 3"}));
}

TEST(BuildServices, EachDecodedTextureRaisesTheTexturesCounter) {
  builder_test::Services s;
  EXPECT_EQ(s.services.TexturesLoaded(), 0);
  s.services.CountTextureLoaded();
  s.services.CountTextureLoaded();
  EXPECT_EQ(s.services.TexturesLoaded(), 2);
  EXPECT_EQ(s.progress.events, (std::vector<std::string>{"text counter Textures: 1", "text counter Textures: 2"}));
  EXPECT_FALSE(s.services.QuitRequested());
}

}  // namespace builder
