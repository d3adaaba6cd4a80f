/*
 * Finds which recalculation, if any, produced a level's stored normals. RecalculatedNormal turns
 * two elevation differences into normal bytes; RecalculatedNormalAt feeds it one post's
 * neighbours, while MatchStoredNormals walks the stored blocks with a lookup table per
 * recalculation. A recalculation is dropped at its first mismatch, and the walk ends once none is
 * left. NormalMatch::Matching then reads the flags the walk left behind.
 */
#include "scope/normal_match.h"

#include <cstddef>
#include <unordered_map>

#include "builder/normal_pass.h"
#include "elevtool/normals.h"
#include "terrain/block_fields.h"

namespace scope {

std::string_view RecalculationName(Recalculation recalculation) {
  switch (recalculation) {
    case Recalculation::Lodforge: return "lodforge's recalculation";
    case Recalculation::Meshmend64: return "meshmend's recalculation (64-step tilt)";
    case Recalculation::MeshmendLaterEdition: return "meshmend's recalculation in the later edition's mode (256-step tilt)";
  }
  return "";
}

terrain::NormalBytes RecalculatedNormal(Recalculation recalculation, std::int32_t a, std::int32_t b,
                                        int postsPerSide) {
  if (recalculation == Recalculation::Lodforge) return builder::ComputeNormalBytes(a, b, postsPerSide);
  // Both meshmend modes make the same call; the last argument alone tells the tilt encodings
  // apart.
  return elevtool::PostNormal(a, b, elevtool::NormalVerticalTerm(postsPerSide),
                              recalculation == Recalculation::MeshmendLaterEdition);
}

const Recalculation* NormalMatch::Matching() const {
  // The flags share their index with kRecalculations, so when several match, the earliest in that
  // order wins.
  for (std::size_t i = 0; i < matches.size(); ++i)
    if (matches[i]) return &kRecalculations[i];
  return nullptr;
}

namespace {

/// Results of one recalculation for small differences, which most posts have; the rest
/// are computed as they come.
class CachedRecalculation {
 public:
  // The table spans differences from -64 to 63 on both axes, 128 x 128 = 16384 entries.
  static constexpr std::int32_t kReach = 64;
  CachedRecalculation(Recalculation recalculation, int postsPerSide)
      : recalculation_(recalculation), postsPerSide_(postsPerSide), table_(4 * kReach * kReach) {
    for (std::int32_t i = 0; i < 2 * kReach; ++i)
      for (std::int32_t j = 0; j < 2 * kReach; ++j)
        table_[static_cast<std::size_t>(i * 2 * kReach + j)] =
            RecalculatedNormal(recalculation, i - kReach, j - kReach, postsPerSide);
  }
  terrain::NormalBytes operator()(std::int32_t a, std::int32_t b) const {
    // The shift puts -64 at entry 0, and anything lower wraps to a huge unsigned value, so one
    // comparison catches both ends. For a = -3, b = 5 the entry is 61 * 128 + 69 = 7877; for a =
    // -65 the normal is computed directly.
    const auto i = static_cast<std::uint32_t>(a + kReach), j = static_cast<std::uint32_t>(b + kReach);
    if (i >= 2 * kReach || j >= 2 * kReach) return RecalculatedNormal(recalculation_, a, b, postsPerSide_);
    return table_[i * 2 * kReach + j];
  }

 private:
  Recalculation recalculation_;
  int postsPerSide_;
  std::vector<terrain::NormalBytes> table_;
};

}  // namespace

terrain::NormalBytes RecalculatedNormalAt(const terrain::LevelReader& level, Recalculation recalculation, int x,
                                          int y) {
  const int posts = level.PostsPerSide();
  auto e = [&](int px, int py) {
    terrain::TerrainPost post;
    level.ReadPost(px, py, post);
    // Taken as unsigned 16 bits, so a stored -1 counts as 65535, then widened so that differences
    // can go negative.
    return static_cast<std::int32_t>(static_cast<std::uint16_t>(post.elevation));
  };
  std::int32_t a = 0, b = 0;
  if (x > 0 && y > 0 && x < posts - 1 && y < posts - 1) {
    a = e(x, y - 1) - e(x, y + 1);
    b = e(x - 1, y) - e(x + 1, y);
  }
  return RecalculatedNormal(recalculation, a, b, posts);
}

NormalMatch MatchStoredNormals(const terrain::LevelReader& level) {
  const int side = level.BlocksPerSide();
  const int posts = level.PostsPerSide();
  const terrain::PostFields& fields = terrain::FieldsOf(level.Layout());
  constexpr std::size_t kCount = std::size(kRecalculations);
  NormalMatch result;
  result.matches.assign(kCount, true);
  result.firstMismatch.resize(kCount);
  std::vector<CachedRecalculation> recalculations;
  for (Recalculation r : kRecalculations) recalculations.emplace_back(r, posts);

  // The position each stored copy was last written from.
  std::unordered_map<const std::uint8_t*, int> lastUse;
  // Later positions overwrite earlier ones, so a shared copy ends up with its highest block index.
  for (int b = 0; b < side * side; ++b)
    if (const std::uint8_t* block = level.Block(b)) lastUse[block] = b;

  auto elevation = [&](int x, int y) -> std::int32_t {
    const std::uint8_t* block = level.Block((y / terrain::kBlockSide) * side + x / terrain::kBlockSide);
    // A neighbour in an absent block counts as elevation 0.
    if (block == nullptr) return 0;
    return terrain::StoredElevation(block, fields, terrain::PostIndex(x % terrain::kBlockSide, y % terrain::kBlockSide));
  };
  std::uint64_t visit = 0;
  for (int b = 0; b < side * side; ++b) {
    const std::uint8_t* block = level.Block(b);
    // A copy used at blocks 3 and 9 is passed over at 3 and compared at 9, with the neighbours of
    // 9.
    if (block == nullptr || lastUse[block] != b) continue;
    const int bx = b % side, by = b / side;
    for (int index = 0; index < terrain::kPostsPerBlock; ++index) {
      const int x = bx * terrain::kBlockSide + index % terrain::kBlockSide;
      const int y = by * terrain::kBlockSide + index / terrain::kBlockSide;
      std::int32_t a = 0, d = 0;
      if (x > 0 && y > 0 && x < posts - 1 && y < posts - 1) {
        a = elevation(x, y - 1) - elevation(x, y + 1);
        d = elevation(x - 1, y) - elevation(x + 1, y);
      }
      const terrain::NormalBytes stored = terrain::StoredNormal(block, fields, index);
      bool anyLeft = false;
      for (std::size_t r = 0; r < kCount; ++r) {
        // A refuted recalculation is not tried again, which keeps firstMismatch at the first
        // differing post.
        if (!result.matches[r]) continue;
        const terrain::NormalBytes expected = recalculations[r](a, d);
        if (expected == stored) {
          anyLeft = true;
          continue;
        }
        result.matches[r] = false;
        result.firstMismatch[r] = {x, y, stored, expected, visit};
      }
      ++visit;
      if (!anyLeft) return result;
    }
  }
  // A level with no blocks also ends here, with all flags still true.
  return result;
}

}  // namespace scope
