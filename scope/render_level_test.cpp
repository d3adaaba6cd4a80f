/*
 * Writes small theaters into temporary directories and opens them with RenderLevel. One test
 * compares the rasters with the formulas in PostAt for both post layouts. The other builds a
 * theater up step by step and expects each incomplete or mismatched state to be refused with the
 * right file named.
 */
#include "scope/render_level.h"

#include <gtest/gtest.h>

#include "elevtool/testing/level_files_for_tests.h"
#include "platform/testing/temp_dir.h"
#include "terrain/level_paths.h"

namespace scope {
namespace {

using elevtool::testing_levels::WriteLevel;
using elevtool::testing_levels::WriteMap;
using testing_support::TempDir;

// Within a 32 x 32 level no two posts share a value in any raster, so a swapped or shifted post
// shows. Elevations start at -500 to cover the sign, and ids start at 70000, more than 16 bits
// hold.
terrain::TerrainPost PostAt(int x, int y) {
  terrain::TerrainPost post;
  post.elevation = static_cast<std::int16_t>(100 * y + x - 500);
  post.textureId = static_cast<std::uint32_t>(70000 + 1000 * y + x);
  post.normalHeading = static_cast<std::uint8_t>(x);
  post.normalTilt = static_cast<std::uint8_t>(y);
  return post;
}

// Rasters run north first: raster row 0 is the level's row P - 1, in either layout.
TEST(RenderLevel, LaysThePostsOutNorthFirstInBothLayouts) {
  for (terrain::PostLayout layout : {terrain::PostLayout::Seven, terrain::PostLayout::Nine}) {
    TempDir dir;
    WriteMap(terrain::MapPath(dir.Path().string()), 2, 8.0f, layout);
    WriteLevel(terrain::LevelPath(dir.Path().string(), 1), 2, layout, PostAt);
    RenderLevel level;
    std::string error;
    ASSERT_TRUE(level.Open(dir.Path().string(), 1, error)) << error;
    ASSERT_EQ(level.Posts(), 32);
    const auto feet = level.Elevations();
    const auto ids = level.TextureIds();
    const auto normals = level.Normals();
    // Columns 15 and 16 lie on either side of a block border; rows 0 and 31 are the outer edges.
    for (int row : {0, 5, 16, 31})
      for (int x : {0, 15, 16, 31}) {
        const int y = 31 - row;
        const std::size_t i = static_cast<std::size_t>(row) * 32 + x;
        EXPECT_EQ(feet[i], 100 * y + x - 500) << row << "," << x;
        const std::uint32_t id = 70000u + 1000u * y + x;
        // The Seven layout keeps only the low 16 bits of an id, so 70000 is read back as 4464.
        EXPECT_EQ(ids[i], layout == terrain::PostLayout::Nine ? id : (id & 0xffff));
        EXPECT_EQ(normals[i], x | y << 8);
      }
    // 8 feet x 4096 over 32 posts.
    EXPECT_DOUBLE_EQ(level.PostSpacingFeet(), 1024.0);
  }
}

TEST(RenderLevel, RefusesWhatItCannotReadNamingTheFile) {
  TempDir dir;
  const std::string theater = dir.Path().string();
  RenderLevel level;
  std::string error;
  // The directory is still empty, so the map is the first file found missing.
  EXPECT_FALSE(level.Open(theater, 2, error));
  EXPECT_NE(error.find("theater.map"), std::string::npos) << error;

  WriteMap(terrain::MapPath(theater), 2, 8.0f, terrain::PostLayout::Nine);
  // Emptied so that the text of the previous refusal cannot satisfy the next check.
  error.clear();
  EXPECT_FALSE(level.Open(theater, 2, error));
  EXPECT_NE(error.find("theater.l2"), std::string::npos) << error;

  // 7-byte blocks under a header that says 9-byte posts.
  WriteLevel(terrain::LevelPath(theater, 2), 2, terrain::PostLayout::Seven, PostAt);
  error.clear();
  EXPECT_FALSE(level.Open(theater, 2, error));
  EXPECT_NE(error.find("theater.l2"), std::string::npos) << error;
}

}  // namespace
}  // namespace scope
