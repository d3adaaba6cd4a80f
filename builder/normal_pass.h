#pragma once
// Normals of a generated level, recomputed from the elevations of each post's four direct
// neighbours: in place in a level file, or for a block held in memory.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "builder/build_services.h"
#include "terrain/block_fields.h"
#include "terrain/level_reader.h"
#include "terrain/normal_encoding.h"
#include "terrain/terrain_post.h"

namespace builder {

using terrain::NormalBytes;

/// The builder's value of pi in its normals.
inline constexpr double kBuilderPi = 3.14159265359;

/// The normal bytes for elevation differences a = e(x, y - 1) - e(x, y + 1) and
/// b = e(x - 1, y) - e(x + 1, y) on a level of `postsPerSide` posts: terrain's slope
/// normal with the 256-step tilt and pi = kBuilderPi.
NormalBytes ComputeNormalBytes(std::int32_t a, std::int32_t b, int postsPerSide);

/// ComputeNormalBytes for one level, served from a table for small differences (filled
/// with the formula itself, so that results are the formula's bit for bit) and computed
/// outside it. Read-only once made, so threads may share it.
class NormalTable {
 public:
  static constexpr std::int32_t kReach = 64;  ///< a and b in [-kReach, kReach) come from the table
  explicit NormalTable(int postsPerSide);
  NormalBytes operator()(std::int32_t a, std::int32_t b) const {
    const auto i = static_cast<std::uint32_t>(a + kReach), j = static_cast<std::uint32_t>(b + kReach);
    if (i >= 2 * kReach || j >= 2 * kReach) return ComputeNormalBytes(a, b, postsPerSide_);
    return table_[i * 2 * kReach + j];
  }
  int PostsPerSide() const { return postsPerSide_; }

 private:
  int postsPerSide_;
  std::vector<NormalBytes> table_;
};

/// Unsigned elevations of a block (rows and columns 1 to 16) with a one-post border of its
/// neighbours' (row 0: the block above, row 17: below, column 0: left, 17: right; the
/// corners are not used).
using ElevationWindow = std::array<std::array<std::int32_t, terrain::kBlockSide + 2>, terrain::kBlockSide + 2>;
/// Normal bytes of a block's posts, post-index order.
using BlockNormals = std::array<NormalBytes, terrain::kPostsPerBlock>;

/// Normals of the posts of block (bx, by) from its window; posts on the level's outer
/// rows and columns get those of level ground. True when the window is of one elevation,
/// so that every post got the normal of level ground.
bool WindowNormals(const ElevationWindow& window, int bx, int by, const NormalTable& table, BlockNormals& out);
/// The same, written straight into the normal bytes of a block image (which may be the
/// image the window was read from: only elevations are read, only normals written).
bool WindowNormals(const ElevationWindow& window, int bx, int by, const NormalTable& table, terrain::BlockImage& image);

/// Unsigned elevation of post `index` of a block image.
inline std::int32_t ImageElevation(const terrain::BlockImage& image, int index) {
  return terrain::StoredElevation(image.data(), terrain::kPostFields9, index);
}

/// Recomputes the normal bytes of post (x, y) of a writable reader: a = b = 0 on the
/// level's outer rows and columns. False when the post cannot be read or written.
bool ComputePostNormal(terrain::LevelReader& level, int x, int y);

/// Reopens the level at `levelPath` writable and recomputes the normals of all its posts,
/// stepping the progress once per block row. A stored block shared by several positions
/// ends with the normals of the last of them in block-index order. False, after the
/// reader's report or a box naming the file, when the level cannot be opened or one of
/// its blocks lies outside its file; false without a box when a stop is requested
/// between block rows (the level's normals are then left unfinished).
bool NormalPass(const std::string& levelPath, terrain::PostLayout layout, BuildServices& services);

/// The same pass post by post through ComputePostNormal, in post-row order: the reference
/// the fast pass must match, and the fallback for levels whose blocks are not stored at
/// multiples of the block size.
void SequentialNormalPass(terrain::LevelReader& level, BuildServices* services);

}  // namespace builder
