#include "elevtool/run_settings.h"

#include <gtest/gtest.h>

#include "elevtool/elevtool_texts.h"
#include "platform/recording.h"

namespace elevtool {
namespace {

TEST(RunSettings, EmptyLineIsANormalsRunWithDefaults) {
  CommandLineParse parse = ParseCommandLine("");
  const RunSettings& s = parse.settings;
  EXPECT_EQ(parse.stop, CommandLineStop::None);
  EXPECT_FALSE(s.replaceMode || s.updateMode || s.elevationMode || s.theaterOverride || s.laterEdition);
  EXPECT_EQ(s.currentLevel, 0);
  EXPECT_EQ(s.maxElevation, 3000);
  EXPECT_FLOAT_EQ(s.originLatitude, 33.84375f);
  EXPECT_FLOAT_EQ(s.originLongitude, 123.0f);
}

}  // namespace
}  // namespace elevtool
