#pragma once
// Surface normals of a level held in memory, from the elevations of each post's four
// direct neighbours; posts on the level's border get the normal of level ground.

#include <cstdint>

#include "elevtool/level_matrix.h"
#include "platform/progress.h"
#include "terrain/normal_encoding.h"

namespace elevtool {

using terrain::NormalBytes;

/// Vertical term of every normal of a level with `postsPerRow` posts across.
double NormalVerticalTerm(int postsPerRow);

/// The normal bytes for the differences a = e(x, y-1) - e(x, y+1) and
/// b = e(x-1, y) - e(x+1, y) (elevations as unsigned 16-bit values) and the vertical term s:
/// terrain's slope normal with std::numbers::pi. laterEdition selects the 256-step tilt
/// (255 = level), otherwise the 64-step tilt (0 = level).
NormalBytes PostNormal(int a, int b, double s, bool laterEdition);

/// Recomputes normalHeading and normalTilt of every post of `matrix`; nothing else
/// changes. Reports (x + 1) x postsDown for every tenth post column x (0, 10, ...), as
/// text and bar position, in column order. Returns false when stopped (the matrix is then
/// partly changed): progress.CancelRequested() is asked once a post row on the pass's
/// threads, and after every band of rows. The result is the same for every thread count.
bool RecalculateNormals(LevelMatrix& matrix, bool laterEdition, platform::Progress& progress);

}  // namespace elevtool
