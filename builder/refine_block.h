#pragma once
// Blocks of the finer levels 1 (factor 2) and 0 (factor 4): each level-2 post becomes a
// group of f x f posts whose elevations are interpolated toward its right and lower
// neighbours, part of them raised by a slope-dependent bump.

#include <cstdint>
#include <cstdlib>
#include <functional>

#include "terrain/level_reader.h"
#include "terrain/terrain_post.h"

namespace builder {

/// Texture id offset of refined posts: 4096 at factor 2 (level 1), 8192 at factor 4 (level 0).
constexpr std::uint32_t RefinedTextureOffset(int factor) { return factor == 2 ? 4096u : 8192u; }

/// Elevation of step k of f between a and b: the linear value a + d, d = ((b - a) k) / f,
/// raised by 2|s|, |s|, |s|/2 or |s|/4 (s = d as a signed 16-bit value) as |s| is below
/// 50, below 200, below 500 or more; the absolute value, truncated toward zero.
std::int32_t PerturbStep(std::int32_t a, std::int32_t b, std::int32_t k, std::int32_t f);

/// Elevation of the post (col0 + m, row0 + k) of a group whose level-2 post has elevation
/// e00, its right neighbour e10, lower neighbour e01 and diagonal neighbour e11. At
/// factor 2 the posts between columns are bumped, at factor 4 the group's left column.
std::int32_t RefinedElevation(std::int32_t e00, std::int32_t e10, std::int32_t e01, std::int32_t e11, int f, int k,
                              int m);

/// Fills `out` with block (bx, by) of the level of `factor` (2 or 4) made from `level2`.
/// Neighbours outside level 2 count as elevation 0. `cancelRequested`, when given, is
/// polled before every group; returns false (the block incomplete) once it answers true.
bool RefineBlock(int bx, int by, int factor, const terrain::LevelReader& level2, terrain::BlockImage& out,
                 const std::function<bool()>& cancelRequested = {});

/// The 16 unsigned elevations of post row `row` of refined block (bx, by), as RefineBlock
/// makes them (the neighbours a normal needs across a block border).
void RefinedElevationRow(int bx, int by, int factor, const terrain::LevelReader& level2, int row,
                         std::int32_t* out);

}  // namespace builder
