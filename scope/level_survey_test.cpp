/*
 * Surveys small levels written to a temporary directory and checks the counts, elevations and tilt
 * encoding. WriteSharedLevel builds a level file from two UniformBlock copies and an offset file
 * that names the first copy three times, so sharing and weighting have known results. The last
 * test calls the judging function directly, for the case without posts.
 */
#include "scope/level_survey.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"
#include "terrain/terrain_post.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

/// A stored block of one elevation and one tilt everywhere, in `layout`.
std::vector<std::uint8_t> UniformBlock(std::int16_t elevation, std::uint8_t tilt, terrain::PostLayout layout) {
  // The layout sets both the size of the block and the distance between posts, so the same helper
  // serves 7-byte and 9-byte levels.
  std::vector<std::uint8_t> block(terrain::BlockBytes(layout));
  for (int i = 0; i < terrain::kPostsPerBlock; ++i) {
    terrain::TerrainPost post;
    post.textureId = 5;
    post.elevation = elevation;
    post.normalHeading = 63;
    post.normalTilt = tilt;
    terrain::EncodePost(post, block.data() + static_cast<std::size_t>(i) * terrain::PostBytes(layout), layout);
  }
  return block;
}

/// Writes a level of 2 x 2 positions over two stored blocks: positions 0, 2 and 3 share
/// the first copy, position 1 has the second.
std::string WriteSharedLevel(const TempDir& dir, terrain::PostLayout layout, std::uint8_t tilt) {
  std::vector<std::uint8_t> level = UniformBlock(10, tilt, layout);
  const std::vector<std::uint8_t> second = UniformBlock(-20, tilt, layout);
  level.insert(level.end(), second.begin(), second.end());
  const auto blockBytes = static_cast<std::uint32_t>(terrain::BlockBytes(layout));
  std::vector<std::uint8_t> offsets(16);
  // Each entry is the byte offset of a position's block in the level file. The second copy
  // directly follows the first, so its offset is the size of one block. Four entries of four bytes
  // fill the 16-byte offset file.
  const std::uint32_t entries[] = {0, blockBytes, 0, 0};
  for (int i = 0; i < 4; ++i) terrain::WriteU32LE(offsets.data() + 4 * i, entries[i]);
  WriteBytes(dir / "terrain/theater.l2", level);
  WriteBytes(dir / "terrain/theater.o2", offsets);
  return dir / "terrain/theater.l2";
}

TEST(LevelSurvey, CountsPositionsCopiesAndSharingAndWeighsElevationsByPosition) {
  // The facts do not depend on how posts are stored, so both layouts must give the same numbers.
  for (terrain::PostLayout layout : {terrain::PostLayout::Nine, terrain::PostLayout::Seven}) {
    SCOPED_TRACE(layout == terrain::PostLayout::Nine ? "9-byte" : "7-byte");
    TempDir dir;
    terrain::LevelReader reader;
    ASSERT_TRUE(reader.Open(WriteSharedLevel(dir, layout, 255), platform::MapMode::ReadOnly));
    // The survey finds elevation and tilt by the reader's layout, so it must be set to the one the
    // files were written in before SurveyLevel runs.
    reader.SetLayout(layout);
    const scope::LevelSurvey survey = scope::SurveyLevel(reader);
    EXPECT_EQ(survey.blocksPerSide, 2);
    EXPECT_EQ(survey.blocks, 4u);
    EXPECT_EQ(survey.distinctBlocks, 2u);
    EXPECT_EQ(survey.sharedBlocks, 1u);
    EXPECT_EQ(survey.minElevation, -20);
    EXPECT_EQ(survey.maxElevation, 10);
    // Three positions at 10 ft and one at -20 ft: the shared copy counts three times.
    EXPECT_DOUBLE_EQ(survey.meanElevation, 2.5);
    EXPECT_EQ(survey.tilt, scope::TiltEncoding::Steps256);
  }
}

// Every post of a level has the same tilt here, so that one value is both the largest tilt and the
// tilt on the border. This is why 40 ends as unknown: it is too small to prove 256 steps, and it
// is not the 0 that 64 steps would have on the border.
TEST(LevelSurvey, TiltEncodingFollowsWhatOnlyOneEncodingCanStore) {
  struct Case {
    const char* name;
    std::uint8_t tilt;
    scope::TiltEncoding expected;
  };
  const Case cases[] = {
      {"level ground of the 256-step encoding", 255, scope::TiltEncoding::Steps256},
      {"level ground of the 64-step encoding", 0, scope::TiltEncoding::Steps64},
      {"above 63, which 64 steps never reach", 64, scope::TiltEncoding::Steps256},
      {"63 or less but no level ground on the border", 40, scope::TiltEncoding::Unknown},
  };
  for (const Case& c : cases) {
    // Names the case in any failure below, since all cases share the same checks.
    SCOPED_TRACE(c.name);
    TempDir dir;
    terrain::LevelReader reader;
    ASSERT_TRUE(reader.Open(WriteSharedLevel(dir, terrain::PostLayout::Nine, c.tilt), platform::MapMode::ReadOnly));
    reader.SetLayout(terrain::PostLayout::Nine);
    EXPECT_EQ(scope::SurveyLevel(reader).tilt, c.expected);
  }
}

TEST(LevelSurvey, JudgesNoEncodingWithoutPosts) {
  // With posts, a largest tilt of 0 and a zero border would mean 64 steps. Only the first argument
  // makes the answer unknown.
  EXPECT_EQ(scope::JudgeTiltEncoding(false, 0, true), scope::TiltEncoding::Unknown);
  EXPECT_EQ(scope::TiltEncodingName(scope::TiltEncoding::Unknown), "unknown");
  EXPECT_EQ(scope::TiltEncodingName(scope::TiltEncoding::Steps64), "64");
  EXPECT_EQ(scope::TiltEncodingName(scope::TiltEncoding::Steps256), "256");
}

}  // namespace
