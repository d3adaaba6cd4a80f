/*
 * Checks both report formats against one TheaterInfo built by hand, so no theater files are
 * needed. SmallInfo combines values that are awkward to print with one surveyed level, one broken
 * level and several absent ones. The JSON is compared as a whole, the text by selected lines.
 */
#include "scope/info_report.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

scope::TheaterInfo SmallInfo() {
  scope::TheaterInfo info;
  // Holds both characters that JSON strings must escape with a backslash.
  info.dir = "the \"odd\"\\dir";
  terrain::TheaterMapHeader header;
  // No float is exactly 0.1, so printing with too many digits would give 0.100000001 in place of
  // the expected 0.1.
  header.feet = 0.1f;
  header.levelCount = 1;
  header.levelSizes = {{16, 1}};
  // Has no JSON number, so it is expected as null there and as "nan" in the text.
  header.originLongitude = std::numeric_limits<float>::quiet_NaN();
  header.originLatitude = -33.5f;
  info.header = header;
  // FormatInfoJson places its commas by level number, so absent levels need their numbers too.
  for (int n = 0; n < scope::kLevels; ++n) info.levels[static_cast<std::size_t>(n)].level = n;
  scope::LevelSurvey survey;
  survey.blocksPerSide = 1;
  survey.blocks = 1;
  survey.distinctBlocks = 1;
  survey.minElevation = -5;
  survey.maxElevation = 7;
  // Both reports round this to 0.33.
  survey.meanElevation = 1.0 / 3.0;
  survey.tilt = scope::TiltEncoding::Steps64;
  info.levels[0].present = true;
  info.levels[0].survey = survey;
  info.levels[1].present = true;
  info.levels[1].problem = "x/terrain/theater.o1: missing";
  return info;
}

TEST(InfoReport, JsonEscapesTextAndWritesNoNumberJsonCannotRead) {
  const std::string json = scope::FormatInfoJson(SmallInfo());
  // Comparing the whole string also fixes the order of the keys and shows which ones absent and
  // broken levels leave out.
  EXPECT_EQ(json,
            "{\"theater\":\"the \\\"odd\\\"\\\\dir\",\"header\":{\"feet\":0.1,\"extra1\":0,\"extra2\":0,\"meaSize\":0,"
            "\"levelCount\":1,\"nearTexturedLod\":0,\"farTexturedLod\":0,\"levelSizes\":[[16,1]],\"tailBytes\":0,"
            "\"flags\":0,\"originLongitude\":null,\"originLatitude\":-33.5},\"postLayout\":7,\"levels\":["
            "{\"level\":0,\"present\":true,\"blocksPerSide\":1,\"blocks\":1,\"distinctBlocks\":1,\"sharedBlocks\":0,"
            "\"elevationMin\":-5,\"elevationMax\":7,\"elevationMean\":0.33,\"tiltSteps\":\"64\"},"
            "{\"level\":1,\"present\":true,\"problem\":\"x/terrain/theater.o1: missing\"},"
            "{\"level\":2,\"present\":false},{\"level\":3,\"present\":false},{\"level\":4,\"present\":false},"
            "{\"level\":5,\"present\":false}],\"farTileCount\":null,\"farTilesRawTiles\":null,\"textureSets\":null,"
            "\"textureTiles\":null}\n");
}

TEST(InfoReport, TextGivesFloatsAsStoredAndEachLevelALine) {
  const std::string text = scope::FormatInfoText(SmallInfo());
  for (const char* line : {"feet 0.1\n", "origin nan -33.5\n", "post layout 7-byte\n",
                           "level 0: 1 blocks a side, 1 blocks, 1 distinct, 0 shared; elevation -5 to 7 ft, mean 0.33; "
                           "tilt 64 steps\n",
                           "level 1: x/terrain/theater.o1: missing\n", "level 2: absent\n", "far tiles none built\n",
                           "texture set absent\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  // The header is there and no texture problem is set, so the broken level 1 alone makes this
  // true.
  EXPECT_TRUE(SmallInfo().AnyProblem());
}

}  // namespace
