#pragma once
// The landscape of a generated test theater: fractal hills beside a flat sea, fixed by a
// seed, and the posts every level of the theater gets from it.

#include <cstdint>
#include <vector>

#include "terrain/terrain_post.h"

namespace fixtures {

/// Elevation (feet) of sea posts, which are all alike so that sea blocks are shared.
inline constexpr std::int16_t kSeaElevation = 0;

/// Level-2 post spacing in feet, used for the slopes behind the normals.
inline constexpr double kLevel2SpacingFeet = 1024.0;

/// Blocks per side of level `level` (0..5) when level 2 has `level2Blocks`: 4B, 2B, B,
/// B/2, B/4, B/8 (rounded down).
int LevelBlocks(int level2Blocks, int level);

/// Texture offset refined levels add to the level-2 id (level 1: 4096, level 0: 8192).
std::uint32_t RefinedTextureOffset(int level);

/// The relief of one theater. Level 2 is held as a height grid; finer levels interpolate
/// it bilinearly and coarser levels take every 2nd, 4th or 8th post, so that every level
/// shows the same land.
class TheaterRelief {
 public:
  TheaterRelief(int level2Blocks, std::uint32_t seed);

  int Level2Blocks() const { return blocks_; }
  /// Posts per side of level `level`.
  int PostsPerSide(int level) const { return LevelBlocks(blocks_, level) * terrain::kBlockSide; }

  /// Elevation at post (x, y) of `level`; coordinates outside the level are clamped to it.
  std::int16_t Elevation(int level, int x, int y) const;
  /// The whole post (x, y) of `level`, normals computed from that level's own slopes.
  /// (x, y) must lie inside the level.
  terrain::TerrainPost Post(int level, int x, int y) const;
  /// Fills `image` with block (bx, by) of `level`.
  void Block(int level, int bx, int by, terrain::BlockImage& image) const;

  /// Texture (tile) id of level-2 post (x, y), one of the ids of FixtureTiles().
  std::uint32_t Level2Texture(int x, int y) const;

 private:
  std::int16_t Level2Height(int x, int y) const;  // clamped to the grid
  std::uint8_t Level2Colour(int x, int y) const;
  // The level-2 post a post of `level` takes its texture and colour from.
  void SourcePost(int level, int x, int y, int& sx, int& sy) const;

  int blocks_;
  int posts2_;
  std::uint32_t seed_;
  std::vector<std::int16_t> heights_;  // level 2, row-major
};

}  // namespace fixtures
