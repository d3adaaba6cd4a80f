#include "builder/refine_block.h"

#include <gtest/gtest.h>

#include "builder/builder_test_support.h"

namespace builder {

using terrain::GetPost;
using terrain::PostLayout;
using terrain::TerrainPost;
using testing_support::TempDir;

TEST(PerturbStep, RaisesTheLinearValueByTheBandOfItsStep) {
  struct Case {
    std::int32_t a, b, k, f, expected;
  };
  for (const Case& c : {Case{0, 99, 1, 2, 147}, Case{0, 101, 1, 2, 100},  // the bump drops at |s| = 50
                        Case{1000, 0, 1, 2, 625},                         // a falling slope is raised too
                        Case{100, 120, 1, 2, 130}, Case{200, 100, 1, 2, 200},
                        Case{0, 1000, 1, 4, 375}, Case{0, 1000, 2, 4, 625}, Case{0, 1000, 3, 4, 937},
                        Case{0, 400, 1, 2, 300},   // |s| = 200 is halved
                        Case{0, 399, 1, 2, 398},   // |s| = 199 is taken once
                        Case{0, 1000, 1, 2, 625},  // |s| = 500 is quartered
                        Case{0, 999, 1, 2, 748},   // |s| = 499 halved: 499 + 249.5, truncated
                        Case{5, 5, 0, 2, 5},       // step 0 adds nothing
                        // d is taken as a signed 16-bit value for its bump: 49151 reads as -16385
                        Case{0, 65535, 3, 4, 49151 + 4096},
                        // a negative sum comes back as its absolute value
                        Case{-100, -100, 0, 2, 100}, Case{-1000, 0, 1, 2, 375}}) {
    EXPECT_EQ(PerturbStep(c.a, c.b, c.k, c.f), c.expected) << c.a << " " << c.b << " " << c.k << " " << c.f;
  }
}

namespace {

// Level 2 of one block (or more) with posts from `post`, refined block (bx, by) at `f`.
terrain::BlockImage Refine(const builder_test::PostAt& post, int f, int bx = 0, int by = 0, int blocks = 1,
                           PostLayout layout = PostLayout::Nine) {
  TempDir dir;
  builder_test::WriteLevel(dir / "theater.l2", blocks, layout, post);
  terrain::LevelReader level2;
  EXPECT_TRUE(level2.Open(dir / "theater.l2", platform::MapMode::ReadOnly));
  level2.SetLayout(layout);
  terrain::BlockImage out{};
  EXPECT_TRUE(RefineBlock(bx, by, f, level2, out));
  return out;
}

int Elevation(const terrain::BlockImage& image, int column, int row) {
  return static_cast<std::uint16_t>(terrain::GetPost(image, terrain::PostIndex(column, row)).elevation);
}

// A level 2 whose even columns hold `left` and odd columns `right`, all rows alike.
builder_test::PostAt Columns(int left, int right) {
  return [=](int x, int) { return TerrainPost{12, static_cast<std::int16_t>(x % 2 == 0 ? left : right), 5, 6, 7}; };
}

}  // namespace

TEST(RefineBlock, Level1GroupInterpolatesAlongRowsWithTheBump) {
  struct Case {
    int e0, e1;                     // level-2 columns x and x + 1
    int col0Elevation, col1Elevation;
  };
  for (const Case& c : {Case{100, 200, 100, 200}, Case{100, 120, 100, 130}, Case{200, 100, 200, 200}}) {
    auto out = Refine(Columns(c.e0, c.e1), 2);
    // Group at level-2 post (0, 0): output columns 0 and 1, rows 0 and 1.
    for (int row = 0; row < 2; ++row) {
      EXPECT_EQ(Elevation(out, 0, row), c.col0Elevation) << c.e0 << " " << c.e1;
      EXPECT_EQ(Elevation(out, 1, row), c.col1Elevation) << c.e0 << " " << c.e1;
    }
  }
}

TEST(RefineBlock, Level0LeftColumnIsBumpedDownTheColumn) {
  auto rows = [](int x, int y) {
    (void)x;
    return TerrainPost{3, static_cast<std::int16_t>(y % 2 == 0 ? 0 : 1000), 0, 0, 0};
  };
  auto out = Refine(rows, 4);
  EXPECT_EQ(Elevation(out, 0, 0), 0);
  EXPECT_EQ(Elevation(out, 0, 1), 375);
  EXPECT_EQ(Elevation(out, 0, 2), 625);
  EXPECT_EQ(Elevation(out, 0, 3), 937);
  // The other columns interpolate between the plain left and right edge values.
  EXPECT_EQ(Elevation(out, 2, 1), 250);
}

TEST(RefineBlock, ConstantLevelStaysConstantAwayFromTheLastRowAndColumn) {
  auto flat = [](int, int) { return TerrainPost{1, 777, 0, 0, 0}; };
  for (int f : {2, 4}) {
    // Block (0, 0) of a 2 x 2-block level 2 never reaches its last row or column.
    auto out = Refine(flat, f, 0, 0, 2);
    for (int i = 0; i < terrain::kPostsPerBlock; ++i) EXPECT_EQ(GetPost(out, i).elevation, 777) << f << " " << i;
  }
}

TEST(RefineBlock, NeighboursOutsideLevel2CountAsZero) {
  auto flat = [](int, int) { return TerrainPost{1, 100, 0, 0, 0}; };
  // The last refined block of level 1 covers level-2 posts 8..15: post 15 has no right neighbour.
  auto out = Refine(flat, 2, 1, 1);
  EXPECT_EQ(Elevation(out, 14, 0), 100);
  EXPECT_EQ(Elevation(out, 15, 0), PerturbStep(100, 0, 1, 2));  // toward 0
  EXPECT_EQ(Elevation(out, 0, 15), 50);                          // halfway down to 0
}

TEST(RefineBlock, SourcePostIsTheBlocksShareOfItsLevel2Block) {
  // Each level-2 post carries its own coordinates in texture and colour.
  auto marked = [](int x, int y) {
    return TerrainPost{static_cast<std::uint32_t>(x), static_cast<std::int16_t>(10 * y), static_cast<std::uint8_t>(y), 6, 7};
  };
  // Level 0 block (5, 6) lies in level-2 block (1, 1) and starts at its post (4, 8).
  auto out = Refine(marked, 4, 5, 6, 2);
  TerrainPost first = GetPost(out, 0);
  EXPECT_EQ(first.textureId, 16u + 4u + 8192u);
  EXPECT_EQ(first.colour, 16 + 8);
  EXPECT_EQ(first.elevation, 10 * (16 + 8));
  TerrainPost last = GetPost(out, terrain::PostIndex(15, 15));
  EXPECT_EQ(last.textureId, 16u + 7u + 8192u);
  EXPECT_EQ(last.colour, 16 + 11);
}

TEST(RefineBlock, CopiesTextureRaisedColourAndNormalsInBothLayouts) {
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    auto post = [](int, int) { return TerrainPost{12, 50, 9, 44, 55}; };
    for (int f : {2, 4}) {
      auto out = Refine(post, f, 0, 0, 1, layout);
      for (int i = 0; i < terrain::kPostsPerBlock; i += 37) {
        TerrainPost p = GetPost(out, i);
        EXPECT_EQ(p.textureId, f == 2 ? 4108u : 8204u);
        EXPECT_EQ(p.colour, 9);
        EXPECT_EQ(p.normalHeading, 44);
        EXPECT_EQ(p.normalTilt, 55);
      }
    }
  }
}

TEST(RefineBlock, ElevationsAreUnsignedAndStoredAsTheirLow16Bits) {
  // 0xFFF0 reads as 65520, not -16; its neighbour 0x0010 is 16.
  auto out = Refine(Columns(static_cast<std::int16_t>(0xFFF0), 16), 2);
  const int right = PerturbStep(65520, 16, 1, 2);
  EXPECT_EQ(Elevation(out, 1, 0), right & 0xFFFF);
  EXPECT_EQ(Elevation(out, 0, 0), 65520);
}

TEST(RefineBlock, StopsBeforeTheFirstGroupOnceCancelled) {
  TempDir dir;
  builder_test::WriteLevel(dir / "theater.l2", 1, PostLayout::Nine, Columns(1, 2));
  terrain::LevelReader level2;
  ASSERT_TRUE(level2.Open(dir / "theater.l2", platform::MapMode::ReadOnly));
  level2.SetLayout(PostLayout::Nine);
  terrain::BlockImage out{};
  int polls = 0;
  EXPECT_FALSE(RefineBlock(0, 0, 2, level2, out, [&] { return ++polls == 3; }));
  EXPECT_EQ(polls, 3);
  EXPECT_EQ(Elevation(out, 4, 0), 0);  // the third group was not made
}

TEST(RefinedElevationRow, MatchesTheRowsOfRefineBlock) {
  auto hilly = [](int x, int y) {
    return TerrainPost{1, static_cast<std::int16_t>((x * 37 + y * 91) % 700 + (x * y) % 13), 0, 0, 0};
  };
  TempDir dir;
  builder_test::WriteLevel(dir / "theater.l2", 2, PostLayout::Seven, hilly);
  terrain::LevelReader level2;
  ASSERT_TRUE(level2.Open(dir / "theater.l2", platform::MapMode::ReadOnly));
  level2.SetLayout(PostLayout::Seven);
  for (int f : {2, 4})
    for (int block : {0, 2 * f - 1})
      for (int row : {0, 1, 7, 15}) {
        terrain::BlockImage image{};
        ASSERT_TRUE(RefineBlock(block, block, f, level2, image));
        std::int32_t elevations[16];
        RefinedElevationRow(block, block, f, level2, row, elevations);
        for (int c = 0; c < 16; ++c) EXPECT_EQ(elevations[c], Elevation(image, c, row)) << f << " " << row << " " << c;
      }
}

}  // namespace builder
