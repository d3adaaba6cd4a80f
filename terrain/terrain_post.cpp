#include "terrain/terrain_post.h"

#include <bit>
#include <cstring>

#include "terrain/byte_order.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace terrain {

namespace {
#if defined(__x86_64__)
// 7-byte encoding of two posts per step with byte shuffles: one load gives the first
// post's bytes 0-1 and 4-8, a second, two bytes on, the second post's. Each 16-byte store
// runs 2 bytes into the next pair, which that pair overwrites; the last two posts are left
// to the caller so that nothing is written past the block. Returns the posts done.
__attribute__((target("ssse3"))) int EncodeSevenPairs(const std::uint8_t* in, std::uint8_t* out) {
  const __m128i first = _mm_setr_epi8(0, 1, 4, 5, 6, 7, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i second = _mm_setr_epi8(-1, -1, -1, -1, -1, -1, -1, 7, 8, 11, 12, 13, 14, 15, -1, -1);
  int i = 0;
  for (; i + 2 < kPostsPerBlock; i += 2) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 9 * i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 9 * i + 2));
    const __m128i pair = _mm_or_si128(_mm_shuffle_epi8(a, first), _mm_shuffle_epi8(b, second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 7 * i), pair);
  }
  return i;
}
bool HaveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif
}  // namespace

namespace {
// One instance per layout, so that the field offsets are constants in the code.
template <PostLayout L>
TerrainPost Decode(const std::uint8_t* p) {
  constexpr PostFields f = FieldsOf(L);
  TerrainPost post;
  post.textureId = f.textureIdBytes == 4 ? ReadU32LE(p + f.textureId) : ReadU16LE(p + f.textureId);
  post.elevation = ReadI16LE(p + f.elevation);
  post.colour = p[f.colour];
  post.normalHeading = p[f.normalHeading];
  post.normalTilt = p[f.normalTilt];
  return post;
}

template <PostLayout L>
void Encode(const TerrainPost& post, std::uint8_t* p) {
  constexpr PostFields f = FieldsOf(L);
  if constexpr (f.textureIdBytes == 4)
    WriteU32LE(p + f.textureId, post.textureId);
  else
    WriteU16LE(p + f.textureId, static_cast<std::uint16_t>(post.textureId));
  WriteI16LE(p + f.elevation, post.elevation);
  p[f.colour] = post.colour;
  p[f.normalHeading] = post.normalHeading;
  p[f.normalTilt] = post.normalTilt;
}
}  // namespace

TerrainPost DecodePost(const std::uint8_t* p, PostLayout layout) {
  return layout == PostLayout::Nine ? Decode<PostLayout::Nine>(p) : Decode<PostLayout::Seven>(p);
}

void EncodePost(const TerrainPost& post, std::uint8_t* p, PostLayout layout) {
  if (layout == PostLayout::Nine)
    Encode<PostLayout::Nine>(post, p);
  else
    Encode<PostLayout::Seven>(post, p);
}

void EncodeBlock(const BlockImage& image, PostLayout layout, std::uint8_t* out) {
  if (layout == PostLayout::Nine) {
    std::memcpy(out, image.data(), image.size());
    return;
  }
  // 7-byte layout: drop bytes 2-3 (texture id bits 16-31) of every 9-byte record. The
  // moves below are written for exactly that relation between the two descriptions.
  static_assert(kPostFields9.textureId == 0 && kPostFields7.textureId == 0 && kPostFields7.textureIdBytes == 2 &&
                kPostFields9.textureIdBytes == 4 && kPostFields7.elevation == kPostFields9.elevation - 2 &&
                kPostFields7.colour == kPostFields9.colour - 2 &&
                kPostFields7.normalHeading == kPostFields9.normalHeading - 2 &&
                kPostFields7.normalTilt == kPostFields9.normalTilt - 2 && kPostFields9.normalTilt == kPostBytes9 - 1);
  int i = 0;
#if defined(__x86_64__)
  if (HaveSsse3()) i = EncodeSevenPairs(image.data(), out);
#endif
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
