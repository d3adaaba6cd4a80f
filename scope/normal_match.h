#pragma once
// Whether a level's stored normals are one of the two recalculations the tools make:
// lodforge's (its own pi, the 256-step tilt) or meshmend's (in either tilt encoding). Both
// tools leave a stored copy shared by several positions with the normals of the last of
// them in block-index order, so each copy is compared with what that position gives.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "terrain/level_reader.h"
#include "terrain/normal_encoding.h"

namespace scope {

/// A recalculation of the normals.
enum class Recalculation {
  Lodforge,            ///< lodforge's pass over a generated level
  Meshmend64,          ///< meshmend's, the 64-step tilt
  MeshmendLaterEdition ///< meshmend's in the later edition's mode, the 256-step tilt
};

/// Every recalculation, in the order reports name them.
inline constexpr Recalculation kRecalculations[] = {Recalculation::Lodforge, Recalculation::Meshmend64,
                                                   Recalculation::MeshmendLaterEdition};

/// The recalculation's name in reports, e.g. "lodforge's recalculation".
std::string_view RecalculationName(Recalculation recalculation);

/// The normal bytes `recalculation` gives for the differences a = e(x, y - 1) - e(x, y + 1)
/// and b = e(x - 1, y) - e(x + 1, y) on a level of `postsPerSide` posts a side.
terrain::NormalBytes RecalculatedNormal(Recalculation recalculation, std::int32_t a, std::int32_t b,
                                        int postsPerSide);

/// Where a level's normals first differ from a recalculation.
struct NormalMismatch {
  int x = 0;  ///< the post, in level coordinates
  int y = 0;
  terrain::NormalBytes stored;
  terrain::NormalBytes expected;
  std::uint64_t visit = 0;  ///< how many posts were compared before it
};

/// How the stored normals compare with each recalculation.
struct NormalMatch {
  /// One entry per kRecalculations, in that order: true when every post matches.
  std::vector<bool> matches;
  /// Per recalculation the first post (in block-index, then post-index order) that differs.
  std::vector<NormalMismatch> firstMismatch;

  /// The first recalculation that matches, or nullptr.
  const Recalculation* Matching() const;
};

/// The normal bytes `recalculation` gives post (x, y) of the level open in `level`; posts
/// on the level's outer rows and columns get those of level ground.
terrain::NormalBytes RecalculatedNormalAt(const terrain::LevelReader& level, Recalculation recalculation, int x,
                                          int y);

/// Compares the normals of the level open in `level`, whose blocks must all lie inside
/// its file.
NormalMatch MatchStoredNormals(const terrain::LevelReader& level);

}  // namespace scope
