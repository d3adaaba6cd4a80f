/*
 * Checks the atlas's shape, its pixels and the refusals, using files written to a temporary
 * directory. Palette and Tiles fill their bytes by formula, so the pixel test can work out each
 * expected colour from tile, row and column. The refusal test spoils one file at a time and looks
 * for that file's name in the message.
 */
#include "scope/render_far_tiles.h"

#include <gtest/gtest.h>

#include "platform/testing/temp_dir.h"

namespace scope {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

/// A palette whose entry i is (i, 255 - i, i / 2), then the count patch's 8 bytes.
std::vector<std::uint8_t> Palette() {
  // The 8 bytes past the palette stay 0xEE, so the layout test also covers a longer file being
  // accepted.
  std::vector<std::uint8_t> pal(kPaletteBytes + 8, 0xEE);
  for (int i = 0; i < 256; ++i) {
    pal[4 * i] = static_cast<std::uint8_t>(i);
    pal[4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    pal[4 * i + 2] = static_cast<std::uint8_t>(i / 2);
    pal[4 * i + 3] = 0;
  }
  return pal;
}

/// `tiles` tiles, byte (t, r, c) = t * 40 + r + c (mod 256).
std::vector<std::uint8_t> Tiles(int tiles) {
  std::vector<std::uint8_t> raw;
  // The step of 40 gives the same place in neighbouring tiles a different byte, so a misplaced
  // tile shows.
  for (int t = 0; t < tiles; ++t)
    for (int r = 0; r < kFarTileSide; ++r)
      for (int c = 0; c < kFarTileSide; ++c) raw.push_back(static_cast<std::uint8_t>(t * 40 + r + c));
  return raw;
}

TEST(AtlasColumns, IsTheSmallestSquareThatHoldsEveryTile) {
  // Several pairs sit on both sides of a square: 4 tiles fit 2 x 2 but 5 need 3 columns, and 1025
  // need 33 because 32 x 32 is 1024.
  const struct {
    int tiles, columns;
  } cases[] = {{1, 1}, {2, 2}, {4, 2}, {5, 3}, {9, 3}, {10, 4}, {1000, 32}, {1025, 33}};
  for (const auto& c : cases) EXPECT_EQ(AtlasColumns(c.tiles), c.columns) << c.tiles;
}

TEST(RenderFarTiles, LaysTheTilesOutRowByRowInThePalettesColours) {
  TempDir dir;
  WriteBytes(dir / "texture/farTiles.raw", Tiles(5));
  WriteBytes(dir / "texture/farTiles.pal", Palette());
  RenderImage image;
  std::string error;
  ASSERT_TRUE(RenderFarTiles(dir.Path().string(), image, error)) << error;
  // Five tiles: three a row, two rows.
  EXPECT_EQ(image.width, 96);
  EXPECT_EQ(image.height, 64);
  ASSERT_EQ(image.bands, 3);
  const struct {
    int tile, r, c;
  } pixels[] = {{0, 0, 0}, {0, 31, 31}, {1, 0, 5}, {2, 7, 31}, {3, 0, 0}, {4, 31, 2}};
  for (const auto& p : pixels) {
    const int x = (p.tile % 3) * 32 + p.c, y = (p.tile / 3) * 32 + p.r;
    // Tile 4, row 31, column 2 lands at x = 34, y = 63 with index 160 + 31 + 2 = 193, so its
    // colour is (193, 62, 96).
    const int index = (p.tile * 40 + p.r + p.c) % 256;
    EXPECT_EQ(image.At(0, x, y), index) << p.tile;
    EXPECT_EQ(image.At(1, x, y), 255 - index) << p.tile;
    EXPECT_EQ(image.At(2, x, y), index / 2) << p.tile;
  }
  // The cell after the last tile stays black.
  EXPECT_EQ(image.At(0, 64 + 10, 32 + 10), 0);
  EXPECT_EQ(image.At(1, 64 + 10, 32 + 10), 0);
}

TEST(RenderFarTiles, RefusesFilesItCannotUseNamingThem) {
  // A size of 1500 is one tile and 476 bytes of a second.
  const struct {
    const char* name;
    int rawBytes;  // -1: no file
    int palBytes;
    const char* named;
  } cases[] = {
      {"no farTiles.raw", -1, kPaletteBytes, "farTiles.raw"},
      {"no far tiles", 0, kPaletteBytes, "farTiles.raw"},
      {"a tile cut short", 1500, kPaletteBytes, "farTiles.raw"},
      {"no farTiles.pal", 1024, -1, "farTiles.pal"},
      {"a palette cut short", 1024, 1000, "farTiles.pal"},
  };
  for (const auto& c : cases) {
    // A fresh directory for each case keeps an earlier case's files from standing in for a missing
    // one.
    TempDir dir;
    if (c.rawBytes >= 0) WriteBytes(dir / "texture/farTiles.raw", std::vector<std::uint8_t>(c.rawBytes, 1));
    if (c.palBytes >= 0) WriteBytes(dir / "texture/farTiles.pal", std::vector<std::uint8_t>(c.palBytes, 1));
    std::filesystem::create_directories(dir.Path() / "texture");
    RenderImage image;
    std::string error;
    EXPECT_FALSE(RenderFarTiles(dir.Path().string(), image, error)) << c.name;
    EXPECT_NE(error.find(c.named), std::string::npos) << c.name << ": " << error;
  }
}

}  // namespace
}  // namespace scope
