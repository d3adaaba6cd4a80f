/*
 * Turns the elevation differences around a post into heading and tilt bytes and writes them over a
 * level's stored normals. ComputeNormalBytes is the one formula, and NormalTable keeps its answers
 * for small differences. NormalPass picks one position for each stored block, gathers that block
 * and its borders into a window, and fills in the normals from the window in parallel. Where
 * stored blocks overlap unevenly it hands over to SequentialNormalPass, which works through
 * ComputePostNormal. The order of work matters only where positions share bytes of the file.
 */
#include "builder/normal_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "builder/build_texts.h"
#include "platform/parallel.h"
#include "platform/text_util.h"
#include "terrain/byte_order.h"

namespace builder {

// Dividing the scale by the post count makes the same difference steeper on a finer level: a
// difference of 1000 is four times as steep at 1024 posts per side as at 256.
NormalBytes ComputeNormalBytes(std::int32_t a, std::int32_t b, int postsPerSide) {
  return terrain::EncodeSlopeNormal(a, b, terrain::kNormalVerticalScale / postsPerSide, terrain::TiltSteps::Steps256,
                                    kBuilderPi);
}

NormalTable::NormalTable(int postsPerSide) : postsPerSide_(postsPerSide) {
  // Covers -64 to 63 in both directions, 128 x 128 = 16384 entries. Both indices are shifted by
  // kReach, so the pair (0, 0) sits at 64 * 128 + 64 = 8256, the same index operator() works out
  // for it.
  const std::int32_t side = 2 * kReach;
  table_.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (std::int32_t i = 0; i < side; ++i)
    for (std::int32_t j = 0; j < side; ++j)
      table_[static_cast<std::size_t>(i * side + j)] = ComputeNormalBytes(i - kReach, j - kReach, postsPerSide_);
}

// The post is read first because WritePost takes a whole post: its other fields go back as they
// were, with just the two normal fields replaced.
bool ComputePostNormal(terrain::LevelReader& level, int x, int y) {
  terrain::TerrainPost post;
  if (!level.ReadPost(x, y, post)) return false;
  const int side = level.PostsPerSide();
  std::int32_t a = 0, b = 0;
  if (x > 0 && x < side - 1 && y > 0 && y < side - 1) {
    auto elevation = [&](int px, int py) -> std::int32_t {
      terrain::TerrainPost neighbour;
      // A neighbour that cannot be read counts as elevation 0. The unsigned cast makes a stored -1
      // count as 65535, so differences run from -65535 to 65535 and need 32 bits.
      return level.ReadPost(px, py, neighbour) ? static_cast<std::uint16_t>(neighbour.elevation) : 0;
    };
    a = elevation(x, y - 1) - elevation(x, y + 1);
    b = elevation(x - 1, y) - elevation(x + 1, y);
  }
  NormalBytes normal = ComputeNormalBytes(a, b, side);
  post.normalHeading = normal.heading;
  post.normalTilt = normal.tilt;
  return level.WritePost(x, y, post);
}

void SequentialNormalPass(terrain::LevelReader& level, BuildServices* services) {
  const int blocks = level.BlocksPerSide();
  const int side = level.PostsPerSide();
  for (int row = 0; row < blocks; ++row) {
    // Walks whole post rows across the level rather than block by block. Where positions share or
    // overlap stored bytes, this order decides which write stays.
    for (int y = terrain::kBlockSide * row; y < terrain::kBlockSide * (row + 1); ++y)
      for (int x = 0; x < side; ++x) ComputePostNormal(level, x, y);
    if (services) services->StepProgress();
  }
}

namespace {
// True when every elevation a normal of the block reads is the same (sea, flat land).
bool Uniform(const ElevationWindow& window) {
  constexpr int S = terrain::kBlockSide;
  const std::int32_t e = window[1][1];
  // The four corners are left out because no difference reads them, so a corner of another height
  // does not spoil the shortcut.
  for (int c = 1; c <= S; ++c)
    if (window[0][c] != e || window[S + 1][c] != e) return false;
  for (int r = 1; r <= S; ++r)
    for (int c = 0; c < S + 2; ++c)
      if (window[r][c] != e) return false;
  return true;
}

// Normals of a block from its window, each handed to put(post index, bytes) row by row.
template <class Put>
bool NormalsOf(const ElevationWindow& window, int bx, int by, const NormalTable& table, Put put) {
  constexpr int S = terrain::kBlockSide;
  const int side = table.PostsPerSide();
  const NormalBytes flat = table(0, 0);
  if (Uniform(window)) {  // every difference is 0, on the level's edges and inside
    for (int i = 0; i < terrain::kPostsPerBlock; ++i) put(i, flat);
    return true;
  }
  // Posts on the level's outer rows and columns are level ground; the others take their
  // four neighbours' differences.
  const int firstColumn = bx == 0 ? 1 : 0;
  // On a level of one block both ends are trimmed, and only columns 1 to 14 are computed.
  const int endColumn = bx * S + S == side ? S - 1 : S;
  for (int r = 0; r < S; ++r) {
    const int row = terrain::PostIndex(0, r);
    const int y = by * S + r;
    if (y == 0 || y == side - 1) {
      for (int c = 0; c < S; ++c) put(row + c, flat);
      continue;
    }
    // Post (c, r) sits at window[r + 1][c + 1]. For post (0, 0) the difference a therefore uses
    // window[0][1] and window[2][1], and b uses window[1][0] and window[1][2].
    const auto& above = window[r];
    const auto& here = window[r + 1];
    const auto& below = window[r + 2];
    if (firstColumn == 1) put(row, flat);
    for (int c = firstColumn; c < endColumn; ++c) put(row + c, table(above[c + 1] - below[c + 1], here[c] - here[c + 2]));
    if (endColumn == S - 1) put(row + S - 1, flat);
  }
  return false;
}
}  // namespace

bool WindowNormals(const ElevationWindow& window, int bx, int by, const NormalTable& table, BlockNormals& out) {
  return NormalsOf(window, bx, by, table, [&](int i, NormalBytes n) { out[static_cast<std::size_t>(i)] = n; });
}

bool WindowNormals(const ElevationWindow& window, int bx, int by, const NormalTable& table, terrain::BlockImage& image) {
  return NormalsOf(window, bx, by, table, [&](int i, NormalBytes n) {
    terrain::SetStoredNormal(image.data(), terrain::kPostFields9, i, n);
  });
}

namespace {

// Normals of every post of one block position, written into its stored copy. Only the
// normal bytes are written, so other positions may read elevations of the same posts
// at the same time.
void StoredBlockNormals(const terrain::LevelReader& level, const terrain::PostFields& fields, const NormalTable& table,
                        int bx, int by) {
  constexpr int S = terrain::kBlockSide;
  const int blocks = level.BlocksPerSide();
  std::uint8_t* block = level.Block(by * blocks + bx);
  auto elevationAt = [&](const std::uint8_t* stored, int c, int r) -> std::int32_t {
    return terrain::StoredElevation(stored, fields, terrain::PostIndex(c, r));
  };
  // Border cells beyond the level stay 0. No normal uses them, since posts on the rim get the flat
  // bytes, but they make Uniform fail for an edge block of non-zero height, which then takes the
  // longer path to the same bytes.
  ElevationWindow window{};
  for (int r = 0; r < S; ++r)
    for (int c = 0; c < S; ++c) window[r + 1][c + 1] = elevationAt(block, c, r);
  auto neighbour = [&](int nx, int ny) -> const std::uint8_t* {
    return nx < 0 || ny < 0 || nx >= blocks || ny >= blocks ? nullptr : level.Block(ny * blocks + nx);
  };
  // The borders belong to this position, not to other positions sharing the copy. The row above is
  // the upper block's row 15, and the row below is the lower block's row 0.
  if (const std::uint8_t* up = neighbour(bx, by - 1))
    for (int c = 0; c < S; ++c) window[0][c + 1] = elevationAt(up, c, S - 1);
  if (const std::uint8_t* down = neighbour(bx, by + 1))
    for (int c = 0; c < S; ++c) window[S + 1][c + 1] = elevationAt(down, c, 0);
  if (const std::uint8_t* left = neighbour(bx - 1, by))
    for (int r = 0; r < S; ++r) window[r + 1][0] = elevationAt(left, S - 1, r);
  if (const std::uint8_t* right = neighbour(bx + 1, by))
    for (int r = 0; r < S; ++r) window[r + 1][S + 1] = elevationAt(right, 0, r);
  BlockNormals normals;
  WindowNormals(window, bx, by, table, normals);
  for (int i = 0; i < terrain::kPostsPerBlock; ++i)
    terrain::SetStoredNormal(block, fields, i, normals[static_cast<std::size_t>(i)]);
}

}  // namespace

bool NormalPass(const std::string& levelPath, terrain::PostLayout layout, BuildServices& services) {
  terrain::LevelReader level(&services.Messages(), services.ProgramName());
  if (!level.Open(levelPath, platform::MapMode::ReadWrite)) return false;
  level.SetLayout(layout);
  // Has to come before the first use of Block: everything below reads and writes through the block
  // pointers.
  if (auto bad = level.FirstBadBlock()) {
    services.Notify(platform::FormatText(kBadLevelBlock, {std::to_string(*bad), levelPath}));
    return false;
  }
  const int blocks = level.BlocksPerSide();
  const std::size_t count = static_cast<std::size_t>(blocks) * static_cast<std::size_t>(blocks);
  const std::size_t blockBytes = terrain::BlockBytes(layout);

  // The sequential pass visits posts row by row, so of all positions sharing one stored
  // block the one with the highest block index writes last; only that one is computed.
  const std::uint8_t* lowest = level.Block(0);
  // Slots are counted from the lowest block in use, so only the distances between blocks matter.
  for (std::size_t b = 1; b < count; ++b) lowest = std::min<const std::uint8_t*>(lowest, level.Block(static_cast<int>(b)));
  std::size_t highestSlot = 0;
  bool aligned = true;
  for (std::size_t b = 0; b < count && aligned; ++b) {
    const auto distance = static_cast<std::size_t>(level.Block(static_cast<int>(b)) - lowest);
    // With blocks of 1792 bytes, distances 0 and 3584 give slots 0 and 2, while a distance of 7
    // leaves a remainder and ends the loop.
    aligned = distance % blockBytes == 0;
    highestSlot = std::max(highestSlot, distance / blockBytes);
  }
  if (!aligned) {
    // Copies that overlap without coinciding: only the post-by-post order gives the result.
    SequentialNormalPass(level, &services);
    level.Close();
    return true;
  }
  // Slots no position uses keep -1, which matches no block index. As b rises, later positions
  // replace earlier ones: a copy used by blocks 0, 5 and 9 ends with 9.
  std::vector<std::int32_t> lastUser(highestSlot + 1, -1);
  for (std::size_t b = 0; b < count; ++b)
    lastUser[static_cast<std::size_t>(level.Block(static_cast<int>(b)) - lowest) / blockBytes] = static_cast<std::int32_t>(b);

  const int side = level.PostsPerSide();
  const NormalTable table(side);
  const terrain::PostFields& fields = terrain::FieldsOf(layout);
  // A band holds about 4096 blocks: 512 blocks per side give 8 rows, 64 give all 64 rows at once,
  // and above 4096 the division yields 0 and is raised to one row.
  const int bandRows = std::clamp(4096 / std::max(blocks, 1), 1, std::max(blocks, 1));
  for (int first = 0; first < blocks; first += bandRows) {
    const int last = std::min(blocks, first + bandRows);
    platform::ParallelFor(static_cast<std::size_t>((last - first) * blocks), 16, [&](std::size_t from, std::size_t to) {
      // The range counts from the start of the band, so first * blocks turns it into block indices
      // of the level.
      for (int b = first * blocks + static_cast<int>(from); b != first * blocks + static_cast<int>(to); ++b) {
        const std::size_t slot = static_cast<std::size_t>(level.Block(b) - lowest) / blockBytes;
        // One position per slot gets through, so no two threads write the same normal bytes.
        if (lastUser[slot] == b) StoredBlockNormals(level, fields, table, b % blocks, b / blocks);
      }
    });
    // Stepped outside the parallel work, once for each row of the band, so a finished pass makes
    // as many steps as there are block rows.
    for (int row = first; row < last; ++row) services.StepProgress();
    // A stop asked for: the caller discards the level, so its normals need not be finished.
    if (services.CancelRequested()) return false;
  }
  level.Close();
  return true;
}

}  // namespace builder
