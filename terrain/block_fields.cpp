/*
 * Converts one stored block between its packed posts and separate field arrays. The two public
 * functions turn the run-time layout into a template argument, and the chosen Decode or Encode
 * instance walks the block row by row. Array index and byte pointer advance together, the index
 * restarting at rowStride for each row while the stored posts lie without gaps.
 */
#include "terrain/block_fields.h"

namespace terrain {

namespace {

// One instance per layout, so that the field offsets are constants in the loops.
template <PostLayout L>
void Decode(const std::uint8_t* block, const BlockFieldArrays& out) {
  constexpr PostFields f = FieldsOf(L);
  for (int r = 0; r < kBlockSide; ++r) {
    // With a rowStride of 40, row 2 starts at array entry 80 but at stored post 32, so entries
    // beyond the block's columns are skipped.
    std::size_t i = static_cast<std::size_t>(r) * out.rowStride;
    const std::uint8_t* p = block + static_cast<std::size_t>(kBlockSide * r) * f.bytes;
    for (int c = 0; c < kBlockSide; ++c, ++i, p += f.bytes) {
      if constexpr (f.textureIdBytes == 4)
        out.textureIds[i] = ReadU32LE(p + f.textureId);
      else
        out.textureIds[i] = ReadU16LE(p + f.textureId);
      out.elevations[i] = ReadI16LE(p + f.elevation);
      out.colours[i] = p[f.colour];
      out.normalHeadings[i] = p[f.normalHeading];
      out.normalTilts[i] = p[f.normalTilt];
    }
  }
}

// Mirrors Decode, field for field. Where the id has two bytes the cast drops its upper half:
// 0x00ABCDEF is stored as 0xCDEF.
template <PostLayout L>
void Encode(const BlockFieldArrays& in, std::uint8_t* block) {
  constexpr PostFields f = FieldsOf(L);
  for (int r = 0; r < kBlockSide; ++r) {
    std::size_t i = static_cast<std::size_t>(r) * in.rowStride;
    std::uint8_t* p = block + static_cast<std::size_t>(kBlockSide * r) * f.bytes;
    for (int c = 0; c < kBlockSide; ++c, ++i, p += f.bytes) {
      if constexpr (f.textureIdBytes == 4)
        WriteU32LE(p + f.textureId, in.textureIds[i]);
      else
        WriteU16LE(p + f.textureId, static_cast<std::uint16_t>(in.textureIds[i]));
      WriteI16LE(p + f.elevation, in.elevations[i]);
      p[f.colour] = in.colours[i];
      p[f.normalHeading] = in.normalHeadings[i];
      p[f.normalTilt] = in.normalTilts[i];
    }
  }
}

}  // namespace

void DecodeBlockFields(const std::uint8_t* block, PostLayout layout, const BlockFieldArrays& out) {
  // Only Nine is tested for; every other value is handled as Seven.
  if (layout == PostLayout::Nine)
    Decode<PostLayout::Nine>(block, out);
  else
    Decode<PostLayout::Seven>(block, out);
}

void EncodeBlockFields(const BlockFieldArrays& in, PostLayout layout, std::uint8_t* block) {
  if (layout == PostLayout::Nine)
    Encode<PostLayout::Nine>(in, block);
  else
    Encode<PostLayout::Seven>(in, block);
}

}  // namespace terrain
