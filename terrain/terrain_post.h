#pragma once
// One terrain post, its two on-disk layouts, and the 16 x 16 block image the builder
// digests and writes.

#include <array>
#include <cstddef>
#include <cstdint>

#include "terrain/byte_order.h"

namespace terrain {

/// A post as held in memory (the 9-byte layout, field by field).
struct TerrainPost {
  std::uint32_t textureId = 0;
  std::int16_t elevation = 0;
  std::uint8_t colour = 0;
  std::uint8_t normalHeading = 0;
  std::uint8_t normalTilt = 0;
  friend bool operator==(const TerrainPost&, const TerrainPost&) = default;
};

/// On-disk post layout: 7 bytes (16-bit texture id) or 9 bytes (32-bit texture id).
enum class PostLayout { Seven, Nine };

inline constexpr int kBlockSide = 16;                           ///< posts along a block side
inline constexpr int kPostsPerBlock = kBlockSide * kBlockSide;  ///< 256
inline constexpr std::size_t kPostBytes9 = 9;
inline constexpr std::size_t kPostBytes7 = 7;
inline constexpr std::size_t kBlockImageBytes = kPostsPerBlock * kPostBytes9;  ///< 2304

/// Where the fields of a post lie in one on-disk layout; every reader and writer of
/// stored posts goes through this description. Multi-byte fields are little-endian.
struct PostFields {
  std::size_t bytes;           ///< bytes of one post
  std::size_t textureId;       ///< offset of textureId
  std::size_t textureIdBytes;  ///< width of textureId: 2 (low 16 bits kept) or 4
  std::size_t elevation;       ///< offset of the signed 16-bit elevation
  std::size_t colour;          ///< offset of colour
  std::size_t normalHeading;   ///< offset of normalHeading
  std::size_t normalTilt;      ///< offset of normalTilt
};

/// The 9-byte layout: textureId (4), elevation (2), colour, normalHeading, normalTilt.
inline constexpr PostFields kPostFields9{kPostBytes9, 0, 4, 4, 6, 7, 8};
/// The 7-byte layout: textureId (2), elevation (2), colour, normalHeading, normalTilt.
inline constexpr PostFields kPostFields7{kPostBytes7, 0, 2, 2, 4, 5, 6};

/// The field description of `layout`.
constexpr const PostFields& FieldsOf(PostLayout layout) {
  return layout == PostLayout::Nine ? kPostFields9 : kPostFields7;
}

/// Bytes of one post in `layout`.
constexpr std::size_t PostBytes(PostLayout layout) { return FieldsOf(layout).bytes; }

/// textureId of the stored post at `p` (a 16-bit one zero-extended).
inline std::uint32_t ReadTextureId(const std::uint8_t* p, const PostFields& fields) {
  return fields.textureIdBytes == 4 ? ReadU32LE(p + fields.textureId) : ReadU16LE(p + fields.textureId);
}
/// The elevation of the stored post at `p` as its unsigned 16 bits.
inline std::uint16_t ReadElevationBits(const std::uint8_t* p, const PostFields& fields) {
  return ReadU16LE(p + fields.elevation);
}

/// Bytes of one stored block in `layout`: 2304 or 1792.
constexpr std::size_t BlockBytes(PostLayout layout) { return kPostsPerBlock * PostBytes(layout); }

/// Decodes the post at `p` (PostBytes(layout) bytes). A 7-byte texture id is zero-extended.
TerrainPost DecodePost(const std::uint8_t* p, PostLayout layout);
/// Encodes `post` at `p`. The 7-byte layout keeps the low 16 bits of the texture id.
void EncodePost(const TerrainPost& post, std::uint8_t* p, PostLayout layout);

/// A block as 256 posts in post-index order, each in the 9-byte layout.
using BlockImage = std::array<std::uint8_t, kBlockImageBytes>;

/// Index of post (column, row) of a block: 16 x row + column.
constexpr int PostIndex(int column, int row) { return kBlockSide * row + column; }

/// Reads post `index` of a block image.
inline TerrainPost GetPost(const BlockImage& image, int index) {
  return DecodePost(image.data() + static_cast<std::size_t>(index) * kPostBytes9, PostLayout::Nine);
}
/// Writes post `index` of a block image.
inline void SetPost(BlockImage& image, int index, const TerrainPost& post) {
  EncodePost(post, image.data() + static_cast<std::size_t>(index) * kPostBytes9, PostLayout::Nine);
}

/// Writes a block image in `layout` to `out` (BlockBytes(layout) bytes).
void EncodeBlock(const BlockImage& image, PostLayout layout, std::uint8_t* out);

}  // namespace terrain
