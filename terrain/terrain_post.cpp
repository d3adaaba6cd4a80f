#include "terrain/terrain_post.h"

#include <bit>
#include <cstring>

#include "terrain/byte_order.h"

namespace terrain {

TerrainPost DecodePost(const std::uint8_t* p, PostLayout layout) {
  TerrainPost post;
  if (layout == PostLayout::Nine) {
    post.textureId = ReadU32LE(p);
    post.elevation = ReadI16LE(p + 4);
    post.colour = p[6];
    post.normalHeading = p[7];
    post.normalTilt = p[8];
  } else {
    post.textureId = ReadU16LE(p);
    post.elevation = ReadI16LE(p + 2);
    post.colour = p[4];
    post.normalHeading = p[5];
    post.normalTilt = p[6];
  }
  return post;
}

void EncodePost(const TerrainPost& post, std::uint8_t* p, PostLayout layout) {
  if (layout == PostLayout::Nine) {
    WriteU32LE(p, post.textureId);
    WriteI16LE(p + 4, post.elevation);
    p[6] = post.colour;
    p[7] = post.normalHeading;
    p[8] = post.normalTilt;
  } else {
    WriteU16LE(p, static_cast<std::uint16_t>(post.textureId));
    WriteI16LE(p + 2, post.elevation);
    p[4] = post.colour;
    p[5] = post.normalHeading;
    p[6] = post.normalTilt;
  }
}

void EncodeBlock(const BlockImage& image, PostLayout layout, std::uint8_t* out) {
  if (layout == PostLayout::Nine) {
    std::memcpy(out, image.data(), image.size());
    return;
  }
  // 7-byte layout: drop bytes 2-3 (texture id bits 16-31) of every 9-byte record.
  int i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Each post moved as one 8-byte word whose two spare bytes the next post overwrites;
    // the last post takes the plain way so that nothing is written past the block.
    for (; i + 1 < kPostsPerBlock; ++i) {
      const std::uint8_t* in = image.data() + static_cast<std::size_t>(i) * kPostBytes9;
      std::uint8_t* o = out + static_cast<std::size_t>(i) * kPostBytes7;
      std::uint64_t word;
      std::memcpy(&word, in, sizeof word);
      word = (word & 0xFFFFu) | ((word >> 32) << 16);  // bytes 0, 1, 4, 5, 6, 7
      std::memcpy(o, &word, sizeof word);
      o[6] = in[8];
    }
  }
  for (; i < kPostsPerBlock; ++i) {
    const std::uint8_t* in = image.data() + static_cast<std::size_t>(i) * kPostBytes9;
    std::uint8_t* o = out + static_cast<std::size_t>(i) * kPostBytes7;
    o[0] = in[0];
    o[1] = in[1];
    std::memcpy(o + 2, in + 4, 5);
  }
}

}  // namespace terrain
