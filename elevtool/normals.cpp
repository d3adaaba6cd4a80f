#include "elevtool/normals.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/parallel.h"

namespace elevtool {

namespace {

/// Differences up to this size (either sign) are looked up in a table made per level:
/// neighbouring posts rarely differ by more, and the table gives the very same bytes.
constexpr int kTableReach = 255;
constexpr int kTableSide = 2 * kTableReach + 1;
/// Levels smaller than this many posts per table entry compute every post directly.
constexpr std::size_t kPostsPerTableEntry = 8;
/// Rows are computed in at most this many bands, progress shown between bands.
constexpr int kMaxBands = 64;
/// Progress names every this many post columns (0, 10, ...).
constexpr int kReportColumns = 10;

}  // namespace

double NormalVerticalTerm(int postsPerRow) {
  return terrain::kNormalVerticalScale / static_cast<double>(postsPerRow);
}

NormalBytes PostNormal(int a, int b, double s, bool laterEdition) {
  return terrain::EncodeSlopeNormal(a, b, s, laterEdition ? terrain::TiltSteps::Steps256 : terrain::TiltSteps::Steps64);
}

bool RecalculateNormals(LevelMatrix& matrix, bool laterEdition, platform::Progress& progress) {
  const int across = matrix.PostsAcross();
  const int down = matrix.PostsDown();
  if (matrix.Empty()) return !progress.CancelRequested();
  const double s = NormalVerticalTerm(across);
  const NormalBytes level = PostNormal(0, 0, s, laterEdition);

  std::vector<NormalBytes> table;
  if (matrix.Count() >= kPostsPerTableEntry * kTableSide * kTableSide) {
    table.resize(static_cast<std::size_t>(kTableSide) * kTableSide);
    platform::ParallelFor(kTableSide, [&](std::size_t from, std::size_t to) {
      for (std::size_t ia = from; ia < to; ++ia)
        for (int ib = 0; ib < kTableSide; ++ib)
          table[ia * kTableSide + ib] =
              PostNormal(static_cast<int>(ia) - kTableReach, ib - kTableReach, s, laterEdition);
    });
  }
  const NormalBytes* lookup = table.empty() ? nullptr : table.data() + (kTableReach * kTableSide + kTableReach);

  const std::int16_t* e = matrix.Elevations();
  std::uint8_t* headings = matrix.Headings();
  std::uint8_t* tilts = matrix.Tilts();
  auto elevation = [&](std::size_t i) { return static_cast<int>(static_cast<std::uint16_t>(e[i])); };

  auto doRow = [&](int y) {
    std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(across);
    if (y == 0 || y == down - 1) {
      std::fill(headings + row, headings + row + across, level.heading);
      std::fill(tilts + row, tilts + row + across, level.tilt);
      return;
    }
    headings[row] = level.heading;
    tilts[row] = level.tilt;
    headings[row + across - 1] = level.heading;
    tilts[row + across - 1] = level.tilt;
    for (int x = 1; x < across - 1; ++x) {
      std::size_t i = row + static_cast<std::size_t>(x);
      int a = elevation(i - across) - elevation(i + across);
      int b = elevation(i - 1) - elevation(i + 1);
      NormalBytes n;
      if (lookup != nullptr && a >= -kTableReach && a <= kTableReach && b >= -kTableReach && b <= kTableReach)
        n = lookup[a * kTableSide + b];
      else
        n = PostNormal(a, b, s, laterEdition);
      headings[i] = n.heading;
      tilts[i] = n.tilt;
    }
  };

  // The posts are independent of each other, so rows are computed in bands, each band in
  // parallel; the column-wise progress is shown as the bands complete.
  const int bands = std::min(down, kMaxBands);
  int reportedColumn = -kReportColumns;  // last column x reported (0, 10, ...)
  for (int band = 0; band < bands; ++band) {
    int firstRow = static_cast<int>(static_cast<long long>(down) * band / bands);
    int endRow = static_cast<int>(static_cast<long long>(down) * (band + 1) / bands);
    platform::ParallelFor(static_cast<std::size_t>(endRow - firstRow), [&](std::size_t from, std::size_t to) {
      for (std::size_t k = from; k < to; ++k) {
        if (progress.CancelRequested()) return;
        doRow(firstRow + static_cast<int>(k));
      }
    });
    if (progress.CancelRequested()) return false;
    int columnsDone = static_cast<int>(static_cast<long long>(across) * (band + 1) / bands);
    while (reportedColumn + kReportColumns < columnsDone) {
      reportedColumn += kReportColumns;
      int shown = (reportedColumn + 1) * down;
      progress.SetText(platform::ProgressField::Counter, std::to_string(shown));
      progress.SetPosition(shown);
    }
  }
  return true;
}

}  // namespace elevtool
