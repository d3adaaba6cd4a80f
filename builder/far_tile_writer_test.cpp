#include "builder/far_tile_writer.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "builder/builder_test_support.h"

namespace builder {

using terrain::PostLayout;
using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {

// Thumbnail k holds 16 r + c + k in pixel (r, c), so every pixel tells where it came from.
std::vector<Thumbnail> Marked(int count) {
  std::vector<Thumbnail> thumbnails(static_cast<std::size_t>(count));
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < 256; ++i) thumbnails[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + k);
  return thumbnails;
}

std::vector<std::uint8_t> Assemble(int f, const std::vector<Thumbnail>& thumbnails, int missing = -1) {
  std::vector<const Thumbnail*> pointers;
  for (int k = 0; k < f * f; ++k) pointers.push_back(k == missing ? nullptr : &thumbnails[static_cast<std::size_t>(k)]);
  std::vector<std::uint8_t> tile(kFarTileBytes, 0xAA);
  AssembleFarTile(pointers.data(), f, tile.data());
  return tile;
}

int Pixel(const std::vector<std::uint8_t>& tile, int row, int column) { return tile[static_cast<std::size_t>(row * 32 + column)]; }

// A writer over an empty catalogue: every thumbnail is the default one.
struct Writer {
  TempDir dir;
  TextureCatalogue catalogue;
  TextureArchive archive;
  builder_test::Services s;
  ThumbnailSource thumbnails{catalogue, archive, s.services};
  FarTileWriter writer;
  explicit Writer(PostLayout layout) : writer(thumbnails, layout) {
    catalogue.RebuildCatalogue([] {
      TextureSet set;
      set.totalTiles = 1;  // declares tiles but holds none: an empty catalogue
      return set;
    }());
    EXPECT_TRUE(writer.Create(dir / "farTiles.raw"));
  }
};

}  // namespace

TEST(AssembleFarTile, FirstRowOfIdsFillsTheBottomRowOfSquares) {
  auto thumbnails = Marked(4);
  auto tile = Assemble(2, thumbnails);
  // Id 0 (dx 0, dy 0): rows 16..31, columns 0..15, the whole thumbnail.
  EXPECT_EQ(Pixel(tile, 16, 0), 0);
  EXPECT_EQ(Pixel(tile, 31, 15), 255);
  // Id 1 (dx 1, dy 0): rows 16..31, columns 16..31.
  EXPECT_EQ(Pixel(tile, 16, 16), 1);
  // Id 2 (dx 0, dy 1): rows 0..15, columns 0..15; id 3 (dx 1, dy 1): rows 0..15, columns 16..31.
  EXPECT_EQ(Pixel(tile, 0, 0), 2);
  EXPECT_EQ(Pixel(tile, 0, 16), 3);
  EXPECT_EQ(Pixel(tile, 15, 31), (255 + 3) & 0xFF);
}

TEST(AssembleFarTile, CoarserKeysSampleEveryFewPixels) {
  struct Case {
    int f, k, row, column, expected;
  };
  // f = 4: squares of 8, every second pixel of every second row; f = 8: squares of 4, every fourth.
  for (const Case& c : {Case{4, 0, 24, 0, 0}, Case{4, 0, 25, 1, 2 * 16 + 2}, Case{4, 3, 31, 31, (14 * 16 + 14 + 3)},
                        Case{4, 12, 0, 0, 12}, Case{8, 0, 28, 0, 0}, Case{8, 0, 29, 1, 4 * 16 + 4},
                        Case{8, 63, 3, 31, (12 * 16 + 12 + 63) & 0xFF}, Case{8, 56, 0, 0, 56}}) {
    auto tile = Assemble(c.f, Marked(c.f * c.f));
    EXPECT_EQ(Pixel(tile, c.row, c.column), c.expected) << c.f << " " << c.k;
  }
}

TEST(AssembleFarTile, AMissingThumbnailLeavesItsSquareZero) {
  auto tile = Assemble(2, Marked(4), 1);
  for (int r = 16; r < 32; ++r)
    for (int c = 16; c < 32; ++c) ASSERT_EQ(Pixel(tile, r, c), 0);
  EXPECT_EQ(Pixel(tile, 0, 16), 3);
}

TEST(FarTileWriter, EqualKeysShareATileAndOrderAndLengthTell) {
  Writer w(PostLayout::Seven);
  const std::vector<std::uint32_t> a = {1, 2, 3, 4}, reordered = {4, 3, 2, 1};
  const std::vector<std::uint32_t> seven4(4, 7), seven16(16, 7);
  EXPECT_EQ(w.writer.FarTileFor(a, 2), 0u);
  EXPECT_EQ(w.writer.FarTileFor(a, 2), 0u);
  EXPECT_EQ(w.writer.FarTileFor(reordered, 2), 1u);
  EXPECT_EQ(w.writer.FarTileFor(seven4, 2), 2u);
  EXPECT_EQ(w.writer.FarTileFor(seven16, 4), 3u);
  EXPECT_EQ(w.writer.FarTileFor(seven4, 2), 2u);
  EXPECT_EQ(w.writer.Lookup(seven16), 3);
  EXPECT_EQ(w.writer.Lookup(std::vector<std::uint32_t>{7, 7, 7, 8}), -1);
  EXPECT_EQ(w.writer.Count(), 4u);
  ASSERT_TRUE(w.writer.Close());
  EXPECT_EQ(ReadBytes(w.dir / "farTiles.raw").size(), 4 * kFarTileBytes);
}

TEST(FarTileWriter, TheSevenByteLayoutStopsAt65535Tiles) {
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    const bool layout7 = layout == PostLayout::Seven;
    Writer w(layout);
    std::vector<std::uint32_t> key = {0, 0, 0, 0};
    for (std::uint32_t i = 0; i < kMaxFarTiles7; ++i) {
      key[0] = i;
      ASSERT_EQ(w.writer.FarTileFor(key, 2), i);
    }
    key[0] = kMaxFarTiles7;
    EXPECT_EQ(w.writer.FarTileFor(key, 2), layout7 ? 0u : kMaxFarTiles7);
    EXPECT_EQ(w.writer.FarTileFor(key, 2), layout7 ? 0u : kMaxFarTiles7);
    key[0] = 17;
    EXPECT_EQ(w.writer.FarTileFor(key, 2), 17u);  // keys made before keep their tiles
    ASSERT_TRUE(w.writer.Close());
    const std::size_t tiles = layout7 ? kMaxFarTiles7 : kMaxFarTiles7 + 1;
    EXPECT_EQ(ReadBytes(w.dir / "farTiles.raw").size(), tiles * kFarTileBytes);
  }
}

// A failed write needs a file that refuses every byte: Linux's /dev/full, which Windows lacks.
#ifndef _WIN32
TEST(FarTileWriter, AFailedWriteIsReported) {
  TextureCatalogue catalogue;
  TextureArchive archive;
  builder_test::Services s;
  ThumbnailSource thumbnails(catalogue, archive, s.services);
  FarTileWriter writer(thumbnails, PostLayout::Seven);
  ASSERT_TRUE(writer.Create("/dev/full"));
  writer.FarTileFor(std::vector<std::uint32_t>{1, 2, 3, 4}, 2);
  EXPECT_FALSE(writer.Flush() && writer.Close());
  EXPECT_TRUE(writer.Failed());
}

// Enough new tiles write themselves out as they are made; a failure there is told by the
// next Flush and by Close with its errno, however much ran in between.
TEST(FarTileWriter, AFailureWhileTilesAreMadeKeepsItsReason) {
  for (bool background : {false, true}) {
    SCOPED_TRACE(background);
    Writer w(PostLayout::Nine);
    w.writer.SetBackgroundWrites(background);
    ASSERT_TRUE(w.writer.Create("/dev/full"));
    std::vector<std::uint32_t> key = {0, 0, 0, 0};
    for (std::uint32_t i = 0; i < 3 * 4096; ++i) {
      key[0] = i;
      w.writer.FarTileFor(key, 2);
    }
    errno = 0;
    EXPECT_FALSE(w.writer.Flush());
    EXPECT_EQ(errno, ENOSPC);
    errno = 0;
    EXPECT_FALSE(w.writer.Close());
    EXPECT_EQ(errno, ENOSPC);
  }
}
#endif

}  // namespace builder
