#pragma once
// Whether a level pair fits the post layout its theater.map gives: the offset file holds
// N x N entries, the post-block file whole blocks of that layout, and every entry names a
// block aligned to the layout and wholly inside the file. Checked before anything is
// written, so that no level is rewritten in a layout it was not stored in.

#include <cstdint>
#include <string>

#include "terrain/terrain_post.h"

namespace terrain {

enum class GeometryError {
  None,
  CannotReadLevel,     ///< the post-block file cannot be opened or read
  CannotReadOffsets,   ///< the offset file cannot be opened or read
  OffsetsNotSquare,    ///< the offset file's size is not 4 x N x N bytes
  LayoutMismatch,      ///< the files hold whole blocks of the other layout, not of the given one
  NotWholeBlocks,      ///< the post-block file is not a whole number of blocks of the layout
  MisalignedOffset,    ///< an entry is not a multiple of the block size
  OffsetOutside,       ///< an entry names a block that does not lie wholly inside the file
};

/// What the check found; on success the level's size.
struct LevelGeometry {
  GeometryError error = GeometryError::None;
  int systemError = 0;           ///< errno of CannotRead*
  int blocksPerSide = 0;
  std::uint64_t levelBytes = 0;   ///< size of theater.lN
  std::uint64_t offsetBytes = 0;  ///< size of theater.oN
  int badEntry = -1;              ///< the first entry at fault (MisalignedOffset, OffsetOutside)
  std::uint32_t badOffset = 0;

  bool Ok() const { return error == GeometryError::None; }
};

/// The blocks per side an offset file's size gives.
struct OffsetTableShape {
  std::uint64_t blocksPerSide = 0;  ///< the whole part of sqrt(offsetBytes / 4)
  bool square = false;              ///< the file is exactly 4 x N x N bytes, N = blocksPerSide
};

/// Blocks per side of a level whose offset file is `offsetBytes` long; the one place
/// that size is turned into a side, exact for every size.
OffsetTableShape ShapeOfOffsetTable(std::uint64_t offsetBytes);

/// Checks the pair `levelPath` (theater.lN) and its offset file against `layout`.
LevelGeometry CheckLevelGeometry(const std::string& levelPath, PostLayout layout);

/// The message for a failed check, naming the file at fault and, for a layout mismatch,
/// `mapPath` and both layouts. Empty when the check passed.
std::string DescribeGeometryError(const LevelGeometry& geometry, const std::string& levelPath,
                                  PostLayout layout, const std::string& mapPath);

/// Bytes of one post in `layout`, as the messages name the layout ("7-byte", "9-byte").
std::string LayoutName(PostLayout layout);

}  // namespace terrain
