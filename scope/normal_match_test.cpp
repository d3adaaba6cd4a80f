/*
 * Checks recalculated normal bytes against fixed values, then the matching on a small generated
 * level. The fixture first runs lodforge's own pass over the level file, so the origin of the
 * stored normals is known, and each level test reads that file anew through Match. One test leaves
 * the normals alone; the other flips a bit in one post and expects the search to stop there.
 */
#include "scope/normal_match.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "builder/normal_pass.h"
#include "platform/testing/temp_dir.h"
#include "terrain/level_paths.h"
#include "tools/theater_fixture.h"

namespace {

using scope::Recalculation;
using testing_support::TempDir;

TEST(RecalculatedNormal, GivesEachToolsBytes) {
  struct Case {
    Recalculation recalculation;
    int a, b, posts;
    int heading, tilt;
  };
  // Negating a turns the heading from 0 to 127, negating b from 63 to 191, and the tilt stays 254.
  // With both differences zero the 64-step tilt is 0 where the 256-step one is 255.
  const Case cases[] = {
      {Recalculation::Lodforge, 0, 0, 256, 63, 255},
      {Recalculation::Lodforge, 100, 0, 256, 0, 254},
      {Recalculation::Lodforge, 0, 100, 256, 63, 254},
      {Recalculation::Lodforge, -100, 0, 256, 127, 254},
      {Recalculation::Lodforge, 0, -100, 256, 191, 254},
      {Recalculation::Lodforge, 1000, 1000, 256, 31, 239},
      {Recalculation::Lodforge, 1000, 0, 1024, 0, 211},
      {Recalculation::Meshmend64, 0, 0, 256, 63, 0},
      {Recalculation::MeshmendLaterEdition, 0, 0, 256, 63, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(scope::RecalculationName(c.recalculation)) + " a " + std::to_string(c.a) + " b " +
                 std::to_string(c.b) + " P " + std::to_string(c.posts));
    const terrain::NormalBytes n = scope::RecalculatedNormal(c.recalculation, c.a, c.b, c.posts);
    EXPECT_EQ(int{n.heading}, c.heading);
    EXPECT_EQ(int{n.tilt}, c.tilt);
  }
}

class NormalMatchOnLevel : public testing::Test {
 protected:
  void SetUp() override {
    fixtures::MakeTheaterOptions options;
    options.dir = dir.Path().string();
    options.blocks = 4;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
    levelPath = terrain::LevelPath(options.dir, 2);
    // lodforge's own pass, post by post, over the fixture's level (blocks shared included).
    terrain::LevelReader writable;
    ASSERT_TRUE(writable.Open(levelPath, platform::MapMode::ReadWrite));
    writable.SetLayout(terrain::PostLayout::Nine);
    builder::SequentialNormalPass(writable, nullptr);
  }
  scope::NormalMatch Match() {
    terrain::LevelReader reader;
    EXPECT_TRUE(reader.Open(levelPath, platform::MapMode::ReadOnly));
    reader.SetLayout(terrain::PostLayout::Nine);
    return scope::MatchStoredNormals(reader);
  }
  TempDir dir;
  std::string levelPath;
};

TEST_F(NormalMatchOnLevel, TellsLodforgesPassApartFromMeshmends) {
  const scope::NormalMatch match = Match();
  ASSERT_NE(match.Matching(), nullptr);
  EXPECT_EQ(*match.Matching(), Recalculation::Lodforge);
  // Entry 1 is Meshmend64, which differs from lodforge's bytes even on level ground.
  EXPECT_FALSE(match.matches[1]);
}

TEST_F(NormalMatchOnLevel, AChangedTiltByteIsFoundAtItsPost) {
  {
    // This reader goes out of scope before Match opens the same file.
    terrain::LevelReader writable;
    ASSERT_TRUE(writable.Open(levelPath, platform::MapMode::ReadWrite));
    writable.SetLayout(terrain::PostLayout::Nine);
    terrain::TerrainPost post;
    ASSERT_TRUE(writable.ReadPost(37, 21, post));
    // Flipping the lowest bit changes the byte whatever it held, so the stored tilt cannot agree
    // by chance.
    post.normalTilt = static_cast<std::uint8_t>(post.normalTilt ^ 1);
    ASSERT_TRUE(writable.WritePost(37, 21, post));
  }
  const scope::NormalMatch match = Match();
  EXPECT_EQ(match.Matching(), nullptr);
  // Entry 0 is lodforge's; its pass wrote the other posts, so its first mismatch must be the
  // changed one.
  EXPECT_EQ(match.firstMismatch[0].x, 37);
  EXPECT_EQ(match.firstMismatch[0].y, 21);
}

}  // namespace
