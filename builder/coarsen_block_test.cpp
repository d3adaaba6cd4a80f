#include "builder/coarsen_block.h"

#include <gtest/gtest.h>

#include "builder/builder_test_support.h"

namespace builder {

using terrain::GetPost;
using terrain::PostLayout;
using terrain::TerrainPost;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// Level 2 of `blocks` blocks from `post`, a far-tile writer over the default catalogue.
struct Coarse {
  TempDir dir;
  terrain::LevelReader level2;
  TextureCatalogue catalogue;
  TextureArchive archive;
  builder_test::Services s;
  ThumbnailSource thumbnails{catalogue, archive, s.services};
  FarTileWriter farTiles{thumbnails, terrain::PostLayout::Seven};

  Coarse(int blocks, const builder_test::PostAt& post, PostLayout layout = PostLayout::Seven) {
    builder_test::WriteLevel(dir / "terrain/theater.l2", blocks, layout, post);
    EXPECT_TRUE(level2.Open(dir / "terrain/theater.l2", platform::MapMode::ReadOnly));
    level2.SetLayout(layout);
    EXPECT_TRUE(farTiles.Create(dir / "farTiles.raw"));
  }
  terrain::BlockImage Block(int bx, int by, int f) {
    terrain::BlockImage out{};
    EXPECT_TRUE(CoarsenBlock(bx, by, f, level2, out, farTiles, s.services));
    return out;
  }
};

}  // namespace

TEST(CoarsenBlock, CopiesTheGroupsFirstPostAndGivesItAFarTile) {
  auto marked = [](int x, int y) {
    return TerrainPost{static_cast<std::uint32_t>(x % 3), static_cast<std::int16_t>(x * 100 + y),
                       static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
  };
  for (int f : {2, 4, 8}) {
    Coarse coarse(f, marked);
    // The coarse level has one block; its post (c, r) is level-2 post (f c, f r).
    auto out = coarse.Block(0, 0, f);
    for (int r : {0, 5, 15})
      for (int c : {0, 9, 15}) {
        TerrainPost p = GetPost(out, terrain::PostIndex(c, r));
        EXPECT_EQ(p.elevation, f * c * 100 + f * r) << f;
        EXPECT_EQ(p.colour, f * c + f * r);
        EXPECT_EQ(p.normalHeading, f * c);
        EXPECT_EQ(p.normalTilt, f * r);
        EXPECT_LT(p.textureId, coarse.farTiles.Count());
      }
  }
}

TEST(CoarsenBlock, KeysRunAlongRowsThenDownAndEqualKeysShareTiles) {
  // Texture ids that tell each post's place in its 2 x 2 group: 10 dx + dy (+ 100 on the
  // right half of the level), so groups differ only by which half they are in.
  auto post = [](int x, int y) { return TerrainPost{static_cast<std::uint32_t>(10 * (x % 2) + y % 2 + (x >= 32 ? 100 : 0)), 0, 0, 0, 0}; };
  Coarse coarse(4, post);
  terrain::BlockImage out{};
  std::vector<std::uint32_t> keys(CoarseKeyIds(2));
  CollectCoarseBlock(1, 0, 2, coarse.level2, out, keys, {});
  EXPECT_EQ(std::vector<std::uint32_t>(keys.begin(), keys.begin() + 4), (std::vector<std::uint32_t>{100, 110, 101, 111}));

  auto left = coarse.Block(0, 0, 2);
  auto right = coarse.Block(1, 0, 2);
  for (int i = 0; i < terrain::kPostsPerBlock; ++i) {
    EXPECT_EQ(GetPost(left, i).textureId, 0u);
    EXPECT_EQ(GetPost(right, i).textureId, 1u);
  }
  EXPECT_EQ(coarse.farTiles.Count(), 2u);
  EXPECT_EQ(coarse.s.progress.events, (std::vector<std::string>{"text second fbm: 1", "text second fbm: 2"}));
  ASSERT_TRUE(coarse.farTiles.Close());
  EXPECT_EQ(ReadBytes(coarse.dir / "farTiles.raw").size(), 2 * kFarTileBytes);
}

TEST(CoarsenBlock, FarTilesShowTheGroupsThumbnails) {
  // Default catalogue ids 0 (HCOST00F) and 1 (HCOST007); only the first has a thumbnail.
  auto post = [](int x, int) { return TerrainPost{static_cast<std::uint32_t>(x % 2), 0, 0, 0, 0}; };
  Coarse coarse(2, post);
  ASSERT_TRUE(builder_test::WriteZip(coarse.dir / "texture.zip",
                                     {{"TCOST00F.pcx", builder_test::Thumbnail16([](int, int) { return 42; })}}));
  ASSERT_TRUE(coarse.archive.OpenArchive(coarse.dir / "texture.zip"));
  coarse.Block(0, 0, 2);
  ASSERT_TRUE(coarse.farTiles.Close());
  auto raw = ReadBytes(coarse.dir / "farTiles.raw");
  ASSERT_EQ(raw.size(), kFarTileBytes);
  // Key (0, 1, 0, 1): the left column of squares shows id 0, the right column id 1 (none).
  EXPECT_EQ(raw[0], 42);
  EXPECT_EQ(raw[31 * 32 + 15], 42);
  EXPECT_EQ(raw[16], 0);
  EXPECT_EQ(raw[31 * 32 + 31], 0);
  EXPECT_EQ(coarse.s.services.TexturesLoaded(), 1);
}

TEST(CoarsenBlock, StopsOnceCancelled) {
  Coarse coarse(2, [](int, int) { return TerrainPost{}; });
  coarse.s.progress.cancel = true;
  terrain::BlockImage out{};
  EXPECT_FALSE(CoarsenBlock(0, 0, 2, coarse.level2, out, coarse.farTiles, coarse.s.services));
  EXPECT_EQ(coarse.farTiles.Count(), 0u);
}

}  // namespace builder
