/*
 * Checks the normal bytes first against fixed values and a second copy of the formula, then checks
 * the passes that write them into level files. The main method is comparison: two identical levels
 * are written, one goes through NormalPass and the other through SequentialNormalPass, and the
 * files must match byte for byte. Further tests read single posts back, force the
 * overlapping-block fallback, and make sure that refused levels are left untouched.
 */
#include "builder/normal_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "builder/builder_test_support.h"
#include "terrain/byte_order.h"

namespace builder {

using terrain::PostLayout;
using terrain::TerrainPost;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// Headings split a full turn into 255.99 parts and round down: b alone is a quarter turn, 63.99,
// hence 63, and a = -100 is half a turn, hence 127. Level ground also has heading 63, with the
// full tilt of 255. The pair with a = 1000 shows the effect of the post count.
TEST(ComputeNormalBytes, GivesTheHeadingAndTiltOfTheDifferences) {
  struct Case {
    int a, b, postsPerSide;
    NormalBytes expected;
  };
  for (const Case& c : {Case{0, 0, 256, {63, 255}}, Case{100, 0, 256, {0, 254}}, Case{0, 100, 256, {63, 254}},
                        Case{-100, 0, 256, {127, 254}}, Case{0, -100, 256, {191, 254}},
                        Case{1000, 1000, 256, {31, 239}}, Case{1000, 0, 1024, {0, 211}}, Case{0, 0, 8192, {63, 255}}}) {
    EXPECT_EQ(ComputeNormalBytes(c.a, c.b, c.postsPerSide), c.expected) << c.a << " " << c.b << " " << c.postsPerSide;
  }
}

namespace {
// The builder's own formula before it encoded through terrain, kept word for word as the
// reference the shared encoding must match byte for byte.
NormalBytes FormerBuilderNormal(std::int32_t a, std::int32_t b, int postsPerSide) {
  constexpr double kPi = 3.14159265359;
  auto floorByte = [](double value) -> std::uint8_t {
    // Written as a negated comparison so that a NaN gives 0 as well, along with zero and negative
    // values.
    if (!(value > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(std::floor(value), 255.0));
  };
  // The vertical part of the normal before scaling to length 1. At 256 posts it is about 14266.5,
  // so a difference of 100 leans by some 0.007 radians and the tilt drops from 255 to 254. It is
  // never 0, which keeps the square root below from being 0 on level ground.
  const double c = 3652218.846 / postsPerSide;
  const double da = a, db = b;
  const double length = 1.0 / std::sqrt(da * da + db * db + c * c);
  const double na = da * length, nb = db * length, nc = c * length;
  const double tilt = std::asin(nc);
  double azimuth;
  // With almost no a component the heading is set by the sign of nb alone. Level ground has nb = 0
  // and falls on the positive side, a quarter turn.
  if (std::fabs(na) >= 0.000001)
    azimuth = std::atan2(nb, na);
  else
    azimuth = nb >= 0 ? kPi * 0.5 : kPi * -0.5;
  // atan2 answers from -pi to pi. Adding a full turn moves the negative half up: -pi / 2 becomes 3
  // * pi / 2, which encodes as 191.
  if (azimuth < 0) azimuth += kPi + kPi;
  return {floorByte(azimuth * 255.99 / (kPi + kPi)), floorByte(tilt * 255.99 / (kPi * 0.5))};
}
}  // namespace

TEST(ComputeNormalBytes, GivesTheFormerFormulasBytesOverABroadSweep) {
  // Every small difference on levels from one block to the finest, then the extremes of
  // the 16-bit differences against a spread of the other.
  const int sides[] = {16, 64, 256, 1024, 2048, 4096, 8192, 32768};
  // 65535 is the largest difference two unsigned 16-bit elevations can have. The values around
  // 32768 would show a difference squeezed into a signed 16-bit number.
  const std::int32_t extremes[] = {-65535, -65534, -40000, -32768, -32767, -10000, -1001, 1001, 10000, 32767, 32768,
                                   40000, 65534, 65535};
  for (int side : sides) {
    for (std::int32_t a = -300; a <= 300; ++a)
      for (std::int32_t b = -300; b <= 300; ++b)
        ASSERT_EQ(ComputeNormalBytes(a, b, side), FormerBuilderNormal(a, b, side)) << a << " " << b << " " << side;
    for (std::int32_t a : extremes)
      for (std::int32_t b = -65535; b <= 65535; b += 97) {
        // Each pair is tried both ways round because the heading depends on which difference is
        // which.
        ASSERT_EQ(ComputeNormalBytes(a, b, side), FormerBuilderNormal(a, b, side)) << a << " " << b << " " << side;
        ASSERT_EQ(ComputeNormalBytes(b, a, side), FormerBuilderNormal(b, a, side)) << b << " " << a << " " << side;
      }
  }
}

TEST(NormalTable, AnswersExactlyAsTheFormulaInsideAndOutsideItsReach) {
  for (int side : {16, 256, 2048, 8192}) {
    NormalTable table(side);
    // Both ranges run from -104 to 103 or just below, past the table on either side. The first
    // argument moves by 3 far out but by 1 from -68 to 70, so -65, -64, 63 and 64, where table and
    // formula meet, are all tried.
    for (int pass = 0; pass < 2; ++pass)  // the second pass is served from the table
      for (int a = -NormalTable::kReach - 40; a < NormalTable::kReach + 40; a += (a > -70 && a < 70) ? 1 : 3)
        for (int b = -NormalTable::kReach - 40; b < NormalTable::kReach + 40; ++b)
          ASSERT_EQ(table(a, b), ComputeNormalBytes(a, b, side)) << side << " " << a << " " << b;
    // Far outside on both sides: the negative index wraps to a huge unsigned value, so the one
    // upper-bound comparison in operator() catches it too.
    EXPECT_EQ(table(65535, -65535), ComputeNormalBytes(65535, -65535, side));
  }
}

namespace {

// A level of 4 x 4 blocks: flat sea (elevation 40, texture 1) with a hill in block (1, 1)
// and a cliff in block (2, 3), so the sea blocks are stored once but sit beside
// different neighbours.
TerrainPost SeaWithHills(int x, int y) {
  // The hill climbs 30 for each column and 7 for each row, from 40 up to 595. The cliff runs from
  // 2096 at x = 32 to 2141 at x = 47.
  const int bx = x / 16, by = y / 16;
  std::int16_t elevation = 40;
  if (bx == 1 && by == 1) elevation = static_cast<std::int16_t>(40 + (x % 16) * 30 + (y % 16) * 7);
  if (bx == 2 && by == 3) elevation = static_cast<std::int16_t>(2000 + x * 3);
  return TerrainPost{bx == 1 && by == 1 ? 2u : 1u, elevation, 77, 1, 2};
}

// The directory has to be declared before the paths, since members are initialised in that order
// and both paths are built from it. Each copy gets its own folder, so the two levels can carry the
// same file name.
struct TwoCopies {
  TempDir dir;
  std::string fast = dir / "fast/theater.l0";
  std::string reference = dir / "reference/theater.l0";
};

// Passes no services, so no progress is stepped. The reader goes out of scope on return, before
// the caller reads the file. A failed ASSERT leaves only this helper, and the calling test carries
// on to its comparison.
void ReferencePass(const std::string& path, PostLayout layout) {
  terrain::LevelReader level;
  ASSERT_TRUE(level.Open(path, platform::MapMode::ReadWrite));
  level.SetLayout(layout);
  SequentialNormalPass(level, nullptr);
}

}  // namespace

// The last sea position is block 15, right beside the cliff, so the shared sea copy must end with
// its normals and not with flat ones. At x = 48 the left neighbour is 2141 and the right one 40, a
// difference of 2101 on rows inside the level.
TEST(NormalPass, MatchesThePostByPostPassWithSharedBlocks) {
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    TwoCopies copies;
    builder_test::WriteLevel(copies.fast, 4, layout, SeaWithHills);
    builder_test::WriteLevel(copies.reference, 4, layout, SeaWithHills);
    ASSERT_LT(ReadBytes(copies.fast).size(), 16 * terrain::BlockBytes(layout));  // sea is shared
    builder_test::Services s;
    ASSERT_TRUE(NormalPass(copies.fast, layout, s.services));
    ReferencePass(copies.reference, layout);
    EXPECT_EQ(ReadBytes(copies.fast), ReadBytes(copies.reference));
    // One step for each of the four block rows, even though they all fit in a single band.
    EXPECT_EQ(s.progress.steps, 4);
    EXPECT_TRUE(s.messages.shown.empty());
  }
}

TEST(NormalPass, EdgesAreLevelGroundAndOnlyNormalBytesChange) {
  TempDir dir;
  const std::string path = dir / "theater.l1";
  // The level has 64 posts per side, so x * 64 + y differs for every post. The remainder by 3000
  // also puts a sharp drop in the ground, since x * x + 3 * y reaches 4158.
  builder_test::WriteLevel(path, 4, PostLayout::Nine, [](int x, int y) {
    // Unique blocks: nothing is shared, every post keeps its own normal.
    return TerrainPost{static_cast<std::uint32_t>(x * 64 + y), static_cast<std::int16_t>((x * x + 3 * y) % 3000), 9, 1, 1};
  });
  builder_test::Services s;
  ASSERT_TRUE(NormalPass(path, PostLayout::Nine, s.services));
  terrain::LevelReader level;
  ASSERT_TRUE(level.Open(path, platform::MapMode::ReadOnly));
  level.SetLayout(PostLayout::Nine);
  const int side = level.PostsPerSide();
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      TerrainPost p;
      ASSERT_TRUE(level.ReadPost(x, y, p));
      ASSERT_EQ(p.textureId, static_cast<std::uint32_t>(x * 64 + y));
      ASSERT_EQ(p.elevation, (x * x + 3 * y) % 3000);
      ASSERT_EQ(p.colour, 9);
      // The rim of the whole level, not of each block: posts on inner block borders must use the
      // neighbouring block's elevations.
      const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
      if (edge) {
        ASSERT_EQ(p.normalHeading, 63) << x << " " << y;
        ASSERT_EQ(p.normalTilt, 255) << x << " " << y;
      } else {
        auto e = [&](int px, int py) {
          TerrainPost q;
          level.ReadPost(px, py, q);
          return static_cast<std::uint16_t>(q.elevation);
        };
        // Worked out from the elevations found after the pass. That is sound because the loop also
        // asserts that each elevation still has the value it was written with.
        NormalBytes expected = ComputeNormalBytes(e(x, y - 1) - e(x, y + 1), e(x - 1, y) - e(x + 1, y), side);
        ASSERT_EQ(p.normalHeading, expected.heading) << x << " " << y;
        ASSERT_EQ(p.normalTilt, expected.tilt) << x << " " << y;
      }
    }
}

TEST(NormalPass, OverlappingStoredBlocksFollowThePostByPostOrder) {
  // Two block positions whose stored copies overlap without coinciding (offsets 0 and 7 of
  // a 7-byte level): no position owns a copy, so only the post order decides.
  TwoCopies copies;
  // A block here is 256 posts of 7 bytes, 1792 in all. The copy at offset 7 ends at byte 1799,
  // well within the two blocks of data.
  std::vector<std::uint8_t> blocks(2 * 1792);
  for (std::size_t i = 0; i < blocks.size(); ++i) blocks[i] = static_cast<std::uint8_t>(i * 31 % 251);
  std::vector<std::uint8_t> offsets(4 * 4);
  // Sixteen bytes hold four offsets, a level of 2 x 2 blocks. Even positions start at 0 and odd
  // ones at 7, and 7 is no multiple of 1792, which sends NormalPass to the sequential pass.
  for (int b = 0; b < 4; ++b) terrain::WriteU32LE(offsets.data() + 4 * b, b % 2 == 0 ? 0 : 7);
  for (const std::string& path : {copies.fast, copies.reference}) {
    WriteBytes(path, blocks);
    WriteBytes(terrain::OffsetPathFor(path), offsets);
  }
  builder_test::Services s;
  ASSERT_TRUE(NormalPass(copies.fast, PostLayout::Seven, s.services));
  ReferencePass(copies.reference, PostLayout::Seven);
  EXPECT_EQ(ReadBytes(copies.fast), ReadBytes(copies.reference));
  // Without this, two passes that wrote nothing would also count as equal.
  EXPECT_NE(ReadBytes(copies.fast), blocks);
}

TEST(NormalPass, RefusesLevelsItCannotOpenOrWhoseBlocksLieOutside) {
  TempDir dir;
  builder_test::Services s;
  EXPECT_FALSE(NormalPass(dir / "theater.l3", PostLayout::Seven, s.services));
  ASSERT_EQ(s.messages.shown.size(), 1u);
  EXPECT_NE(s.messages.shown[0].text.find("Can't open file"), std::string::npos);

  const std::string path = dir / "theater.l4";
  // Four offsets of 4 bytes. Byte 8 begins the entry of block 2, while the other three stay 0 and
  // share the only block in the file.
  std::vector<std::uint8_t> offsets(16);
  terrain::WriteU32LE(offsets.data() + 8, 1792);  // block 2 starts where the file ends
  WriteBytes(path, std::vector<std::uint8_t>(1792, 5));
  WriteBytes(terrain::OffsetPathFor(path), offsets);
  EXPECT_FALSE(NormalPass(path, PostLayout::Seven, s.services));
  ASSERT_EQ(s.messages.shown.size(), 2u);
  EXPECT_NE(s.messages.shown[1].text.find("Block 2"), std::string::npos);
  EXPECT_NE(s.messages.shown[1].text.find(path), std::string::npos);
  EXPECT_EQ(ReadBytes(path), std::vector<std::uint8_t>(1792, 5));  // nothing written
}

TEST(ComputePostNormal, RefusesPostsOutsideTheLevelAndReadOnlyLevels) {
  TempDir dir;
  builder_test::WriteLevel(dir / "theater.l5", 1, PostLayout::Seven, SeaWithHills);
  terrain::LevelReader level;
  ASSERT_TRUE(level.Open(dir / "theater.l5", platform::MapMode::ReadWrite));
  // One block gives 16 posts per side, so 15 is the last valid column.
  EXPECT_FALSE(ComputePostNormal(level, 16, 0));
  EXPECT_FALSE(ComputePostNormal(level, -1, 3));
  EXPECT_TRUE(ComputePostNormal(level, 3, 3));
  ASSERT_TRUE(level.Open(dir / "theater.l5", platform::MapMode::ReadOnly));
  // The same post was accepted a moment ago on the writable level, so only the open mode can be
  // the reason for the refusal.
  EXPECT_FALSE(ComputePostNormal(level, 3, 3));
}

}  // namespace builder
