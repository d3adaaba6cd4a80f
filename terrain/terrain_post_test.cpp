/*
 * Pins the byte layout of stored posts: the field offsets, single records in both layouts, and
 * whole blocks. The block test takes EncodePost as its reference, so it relies on the
 * single-record tests to show that the bytes themselves are right.
 */
#include "terrain/terrain_post.h"

#include <gtest/gtest.h>

#include <vector>

namespace terrain {

TEST(PostFields, OffsetsOfBothLayouts) {
  struct Row {
    PostLayout layout;
    std::size_t bytes, textureId, textureIdBytes, elevation, colour, normalHeading, normalTilt;
  } rows[] = {
      {PostLayout::Seven, 7, 0, 2, 2, 4, 5, 6},
      {PostLayout::Nine, 9, 0, 4, 4, 6, 7, 8},
  };
  for (const Row& row : rows) {
    const PostFields& f = FieldsOf(row.layout);
    // Names the layout by its byte count when one of the checks below fails.
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(f.bytes, row.bytes);
    EXPECT_EQ(PostBytes(row.layout), row.bytes);
    EXPECT_EQ(f.textureId, row.textureId);
    EXPECT_EQ(f.textureIdBytes, row.textureIdBytes);
    EXPECT_EQ(f.elevation, row.elevation);
    EXPECT_EQ(f.colour, row.colour);
    EXPECT_EQ(f.normalHeading, row.normalHeading);
    EXPECT_EQ(f.normalTilt, row.normalTilt);
  }
}

TEST(TerrainPost, SevenByteRecordRoundTrips) {
  // Little-endian: bytes 01 02 are texture id 0x0201 and 34 12 are elevation 0x1234.
  const std::uint8_t bytes[7] = {0x01, 0x02, 0x34, 0x12, 0x05, 0x06, 0x07};
  TerrainPost post = DecodePost(bytes, PostLayout::Seven);
  EXPECT_EQ(post, (TerrainPost{0x0201, 0x1234, 5, 6, 7}));
  std::uint8_t out[7] = {};
  EncodePost(post, out, PostLayout::Seven);
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 7), std::vector<std::uint8_t>(bytes, bytes + 7));
}

TEST(TerrainPost, NineByteRecordIsTheMemoryLayout) {
  TerrainPost post{0x0A0B0C0D, -2, 0xC0, 0x63, 0xFF};
  std::uint8_t out[9] = {};
  EncodePost(post, out, PostLayout::Nine);
  const std::uint8_t expected[9] = {0x0D, 0x0C, 0x0B, 0x0A, 0xFE, 0xFF, 0xC0, 0x63, 0xFF};
  EXPECT_EQ(std::vector<std::uint8_t>(out, out + 9), std::vector<std::uint8_t>(expected, expected + 9));
  EXPECT_EQ(DecodePost(out, PostLayout::Nine), post);
}

TEST(TerrainPost, SevenByteLayoutKeepsOnlyTheLowTextureBits) {
  std::uint8_t out[7] = {};
  // Bit 16 of 0x12345 has no room in two bytes, so 0x2345 comes back.
  EncodePost(TerrainPost{0x00012345, 100, 1, 2, 3}, out, PostLayout::Seven);
  EXPECT_EQ(DecodePost(out, PostLayout::Seven).textureId, 0x2345u);
}

TEST(TerrainPost, BlockEncodingMatchesPerPostEncoding) {
  BlockImage image{};
  // Elevations run from -128 to 127, and the byte fields wrap: post 255 gets heading 0 and tilt 1.
  for (int i = 0; i < kPostsPerBlock; ++i)
    SetPost(image, i, TerrainPost{static_cast<std::uint32_t>(0x10000 * i + i), static_cast<std::int16_t>(i - 128),
                                  static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i + 1),
                                  static_cast<std::uint8_t>(i + 2)});
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    std::vector<std::uint8_t> block(BlockBytes(layout));
    EncodeBlock(image, layout, block.data());
    // Each post is compared because EncodeBlock can change method within a 7-byte block: with
    // SSSE3, posts 0 to 253 go in pairs, 254 as a word and 255 byte by byte.
    for (int i = 0; i < kPostsPerBlock; ++i) {
      // Room for the larger layout; only the first PostBytes(layout) bytes are set and compared.
      std::uint8_t post[9];
      EncodePost(GetPost(image, i), post, layout);
      ASSERT_TRUE(std::equal(post, post + PostBytes(layout), block.data() + i * PostBytes(layout))) << i;
    }
  }
  EXPECT_EQ(BlockBytes(PostLayout::Seven), 1792u);
  EXPECT_EQ(BlockBytes(PostLayout::Nine), 2304u);
}

}  // namespace terrain
