#pragma once
// Normals of a generated level, recomputed in place from the elevations of each post's
// four direct neighbours.

#include <cstdint>
#include <string>
#include <vector>

#include "builder/build_services.h"
#include "terrain/level_reader.h"

namespace builder {

/// The two normal bytes of a post.
struct NormalBytes {
  std::uint8_t heading;
  std::uint8_t tilt;
  friend bool operator==(const NormalBytes&, const NormalBytes&) = default;
};

/// The normal bytes for elevation differences a = e(x, y - 1) - e(x, y + 1) and
/// b = e(x - 1, y) - e(x + 1, y) on a level of `postsPerSide` posts: the vector
/// (a, b, 3652218.846 / postsPerSide) normalised, heading from atan2(nb, na), tilt from
/// asin(nc), both scaled by 255.99 with pi = 3.14159265359.
NormalBytes ComputeNormalBytes(std::int32_t a, std::int32_t b, int postsPerSide);

/// ComputeNormalBytes for one level, served from a table for small differences (filled
/// with the formula itself, so the results are the same bit for bit).
class NormalTable {
 public:
  static constexpr std::int32_t kReach = 256;  ///< |a| and |b| below this come from the table
  explicit NormalTable(int postsPerSide, bool filled = true);
  NormalBytes operator()(std::int32_t a, std::int32_t b) const {
    if (!table_.empty() && a >= -kReach && a < kReach && b >= -kReach && b < kReach)
      return table_[static_cast<std::size_t>((a + kReach) * 2 * kReach + (b + kReach))];
    return ComputeNormalBytes(a, b, postsPerSide_);
  }

 private:
  int postsPerSide_;
  std::vector<NormalBytes> table_;
};

/// Recomputes the normal bytes of post (x, y) of a writable reader: a = b = 0 on the
/// level's outer rows and columns. False when the post cannot be read or written.
bool ComputePostNormal(terrain::LevelReader& level, int x, int y);

/// Reopens the level at `levelPath` writable and recomputes the normals of all its posts,
/// stepping the progress once per block row. A stored block shared by several positions
/// ends with the normals of the last of them in block-index order. False, after the
/// reader's report or a box naming the file, when the level cannot be opened or one of
/// its blocks lies outside its file.
bool NormalPass(const std::string& levelPath, bool layout7, BuildServices& services);

/// The same pass post by post through ComputePostNormal, in post-row order: the reference
/// the fast pass must match, and the fallback for levels whose blocks are not stored at
/// multiples of the block size.
void SequentialNormalPass(terrain::LevelReader& level, BuildServices* services);

}  // namespace builder
