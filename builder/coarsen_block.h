#pragma once
// Blocks of the coarser levels 3, 4 and 5 (factors 2, 4, 8): each coarse post is a copy of
// the first level-2 post of its f x f group, with the far tile of the group's texture ids
// as its texture.

#include <cstdint>
#include <functional>
#include <span>

#include "builder/build_services.h"
#include "builder/far_tile_writer.h"
#include "terrain/level_reader.h"
#include "terrain/terrain_post.h"

namespace builder {

/// Ids of one coarse block's keys: 256 keys of f x f ids each, post-index order.
inline std::size_t CoarseKeyIds(int f) { return static_cast<std::size_t>(terrain::kPostsPerBlock) * f * f; }

/// First half of a coarse block, safe to run for many blocks at once: copies into `out`
/// the level-2 post (f (16 bx + c), f (16 by + r)) of every coarse post (r, c), and into
/// `keys` (CoarseKeyIds(f) ids) the texture ids of each group, dy rows first; `hashes`
/// (256 entries, may be empty) receives each key's hash.
void CollectCoarseBlock(int bx, int by, int f, const terrain::LevelReader& level2, terrain::BlockImage& out,
                        std::span<std::uint32_t> keys, std::span<std::uint64_t> hashes);

/// Second half, in block-index order: gives each post of `out` the far tile of its key.
void AssignFarTiles(terrain::BlockImage& out, int f, std::span<const std::uint32_t> keys,
                    std::span<const std::uint64_t> hashes, FarTileWriter& farTiles);

/// One whole coarse block: both halves, then "fbm: %d" with the far-tile count. Polls the
/// stop request before every post and returns false (block incomplete) once it is set.
bool CoarsenBlock(int bx, int by, int f, const terrain::LevelReader& level2, terrain::BlockImage& out,
                  FarTileWriter& farTiles, BuildServices& services);

}  // namespace builder
