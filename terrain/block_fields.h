#pragma once
// A stored block (256 posts in one layout) to and from separate field arrays, the shape
// a whole level takes in memory when passes read one field of every post. Post (c, r) of
// the block is entry r x rowStride + c of each array. Passes that need only some fields
// read and write them in place through the same field description.

#include <cstddef>
#include <cstdint>

#include "terrain/byte_order.h"
#include "terrain/normal_encoding.h"
#include "terrain/terrain_post.h"

namespace terrain {

/// Where the posts of one block are held field by field. The encoder only reads them.
struct BlockFieldArrays {
  std::uint32_t* textureIds = nullptr;
  std::int16_t* elevations = nullptr;
  std::uint8_t* colours = nullptr;
  std::uint8_t* normalHeadings = nullptr;
  std::uint8_t* normalTilts = nullptr;
  std::size_t rowStride = kBlockSide;  ///< entries from one block row to the next
};

/// Decodes the stored block at `block` (BlockBytes(layout) bytes) into `out`. A 7-byte
/// texture id is zero-extended.
void DecodeBlockFields(const std::uint8_t* block, PostLayout layout, const BlockFieldArrays& out);

/// Encodes the posts of `in` as a stored block at `block`. The 7-byte layout keeps the
/// low 16 bits of each texture id.
void EncodeBlockFields(const BlockFieldArrays& in, PostLayout layout, std::uint8_t* block);

/// Unsigned elevation of post `index` of a stored block described by `fields`.
inline std::int32_t StoredElevation(const std::uint8_t* block, const PostFields& fields, int index) {
  return ReadElevationBits(block + static_cast<std::size_t>(index) * fields.bytes, fields);
}

/// The normal bytes of post `index` of a stored block described by `fields`.
inline NormalBytes StoredNormal(const std::uint8_t* block, const PostFields& fields, int index) {
  const std::uint8_t* post = block + static_cast<std::size_t>(index) * fields.bytes;
  return {post[fields.normalHeading], post[fields.normalTilt]};
}

/// Writes the normal bytes of post `index` of a stored block; its other bytes stay.
inline void SetStoredNormal(std::uint8_t* block, const PostFields& fields, int index, NormalBytes normal) {
  std::uint8_t* post = block + static_cast<std::size_t>(index) * fields.bytes;
  post[fields.normalHeading] = normal.heading;
  post[fields.normalTilt] = normal.tilt;
}

}  // namespace terrain
