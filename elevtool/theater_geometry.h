#pragma once
// Sizes of the theater the tool works on, in blocks and posts per side. Levels are square,
// so one value serves both directions.

#include <cstdint>

namespace elevtool {

/// Posts along a block side, both directions.
inline constexpr std::int32_t kPostsPerBlock = 16;

struct TheaterGeometry {
  std::int32_t level2Blocks = 0;  ///< blocks per side of level 2
  std::int32_t level2Posts = 0;   ///< level2Blocks x 16
  std::int32_t postsPerBlock = kPostsPerBlock;
  std::int32_t levelBlocks = 0;   ///< blocks per side of the current level (discovery: level 2's)
  std::int32_t levelPosts = 0;    ///< levelBlocks x 16
};

}  // namespace elevtool
