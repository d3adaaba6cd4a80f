/*
 * Checks the conversion between stored blocks and field arrays in both layouts, with the
 * single-post functions EncodePost and DecodePost as the reference. StoredBlock builds a block of
 * numbered posts, and Arrays supplies the destination, prefilled with marker values so that stray
 * writes show. The tests cover decoding into a wider region, an exact round trip, the shortened
 * texture id and in-place access to single fields.
 */
#include "terrain/block_fields.h"

#include <gtest/gtest.h>

#include <vector>

namespace terrain {
namespace {

// Field arrays of a region `across` entries wide, the block's posts at column `x0`.
struct Arrays {
  // The fill values mark entries that no decode has touched; the height is one block, the width is
  // the caller's.
  explicit Arrays(std::size_t width) : across(width) {
    const std::size_t n = across * kBlockSide;
    textureIds.assign(n, 0xEEEEEEEE);
    elevations.assign(n, -7);
    colours.assign(n, 0xEE);
    headings.assign(n, 0xEE);
    tilts.assign(n, 0xEE);
  }
  // Shifts each array by the same x0 and uses the full width as rowStride. The initialisers follow
  // the member order of BlockFieldArrays, and the pointers hold only while the vectors keep their
  // size.
  BlockFieldArrays At(std::size_t x0) {
    return {textureIds.data() + x0, elevations.data() + x0, colours.data() + x0, headings.data() + x0,
            tilts.data() + x0, across};
  }
  std::size_t across;
  std::vector<std::uint32_t> textureIds;
  std::vector<std::int16_t> elevations;
  std::vector<std::uint8_t> colours, headings, tilts;
};

// Gives each of the 256 posts its own values. Texture ids carry i in the upper half and 3i + 1 in
// the lower, so losing either half shows; elevations run from -32768 at post 0 to 255 x 257 -
// 32768 = 32767 at post 255, the whole int16 range.
TerrainPost PostNumber(int i) {
  return {static_cast<std::uint32_t>(0x10000 * i + 3 * i + 1), static_cast<std::int16_t>(i * 257 - 32768),
          static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 7)};
}

std::vector<std::uint8_t> StoredBlock(PostLayout layout) {
  std::vector<std::uint8_t> block(BlockBytes(layout));
  for (int i = 0; i < kPostsPerBlock; ++i) EncodePost(PostNumber(i), block.data() + i * PostBytes(layout), layout);
  return block;
}

TEST(BlockFields, DecodeGivesEachPostsFieldsAtItsRowAndColumn) {
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    SCOPED_TRACE(PostBytes(layout));
    const std::vector<std::uint8_t> block = StoredBlock(layout);
    Arrays arrays(40);  // a wider region: rows are 40 entries apart, the block at column 5
    DecodeBlockFields(block.data(), layout, arrays.At(5));
    for (int r = 0; r < kBlockSide; ++r)
      for (std::size_t x = 0; x < arrays.across; ++x) {
        const std::size_t i = r * arrays.across + x;
        // The block covers columns 5 to 20 of the 40, so both sides have entries that must keep
        // their fill.
        if (x < 5 || x >= 5 + kBlockSide) {  // outside the block: untouched
          ASSERT_EQ(arrays.textureIds[i], 0xEEEEEEEEu) << r << " " << x;
          ASSERT_EQ(arrays.tilts[i], 0xEE) << r << " " << x;
          continue;
        }
        const std::size_t at = PostIndex(static_cast<int>(x) - 5, r) * PostBytes(layout);
        // The expected post comes from DecodePost and not from PostNumber, because the 7-byte
        // layout cannot hold the upper half of the texture id.
        const TerrainPost want = DecodePost(block.data() + at, layout);
        ASSERT_EQ((TerrainPost{arrays.textureIds[i], arrays.elevations[i], arrays.colours[i], arrays.headings[i],
                               arrays.tilts[i]}),
                  want)
            << r << " " << x;
      }
  }
}

TEST(BlockFields, EncodeWritesTheStoredBytesBackExactly) {
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    SCOPED_TRACE(PostBytes(layout));
    const std::vector<std::uint8_t> block = StoredBlock(layout);
    Arrays arrays(kBlockSide);
    DecodeBlockFields(block.data(), layout, arrays.At(0));
    // Filled with 0xAA so that a byte the encoder leaves out differs from the stored block, unless
    // that byte happens to be 0xAA.
    std::vector<std::uint8_t> out(BlockBytes(layout), 0xAA);
    EncodeBlockFields(arrays.At(0), layout, out.data());
    EXPECT_EQ(out, block);
  }
}

TEST(BlockFields, SevenByteEncodingKeepsTheLowTextureBits) {
  Arrays arrays(kBlockSide);
  // 0x00ABCDEF does not fit 16 bits: EF and CD remain, low byte first, and AB is lost.
  for (std::size_t i = 0; i < arrays.textureIds.size(); ++i) arrays.textureIds[i] = 0x00ABCDEFu;
  std::vector<std::uint8_t> out(BlockBytes(PostLayout::Seven));
  EncodeBlockFields(arrays.At(0), PostLayout::Seven, out.data());
  EXPECT_EQ(out[0], 0xEF);
  EXPECT_EQ(out[1], 0xCD);
  // Post 255 is the last one, at byte 7 x 255 = 1785, so the check reaches the end of the
  // 1792-byte block.
  EXPECT_EQ(DecodePost(out.data() + 7 * 255, PostLayout::Seven).textureId, 0xCDEFu);
}

TEST(BlockFields, StoredElevationAndNormalTouchOnlyTheirBytes) {
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    SCOPED_TRACE(PostBytes(layout));
    const std::vector<std::uint8_t> before = StoredBlock(layout);
    std::vector<std::uint8_t> block = before;
    const PostFields& f = FieldsOf(layout);
    auto post = [&](const std::vector<std::uint8_t>& bytes, int i) {
      return DecodePost(bytes.data() + i * PostBytes(layout), layout);
    };
    // Elevations read unsigned: post 0 stores -32768.
    EXPECT_EQ(StoredElevation(block.data(), f, 0), 32768);
    // Post 200 holds 200 x 257 - 32768 = 18632, a positive elevation that reads the same signed or
    // unsigned.
    EXPECT_EQ(StoredElevation(block.data(), f, 200), static_cast<std::uint16_t>(PostNumber(200).elevation));
    SetStoredNormal(block.data(), f, 17, {0x12, 0x34});
    EXPECT_EQ(StoredNormal(block.data(), f, 17), (NormalBytes{0x12, 0x34}));
    // Only the two normal bytes are changed in the expected post, so the comparison also covers
    // its other fields; posts 16 and 18 guard against a write that runs over an edge.
    TerrainPost want = post(before, 17);
    want.normalHeading = 0x12;
    want.normalTilt = 0x34;
    EXPECT_EQ(post(block, 17), want);
    for (int i : {16, 18}) EXPECT_EQ(post(block, i), post(before, i)) << i;
  }
}

}  // namespace
}  // namespace terrain
