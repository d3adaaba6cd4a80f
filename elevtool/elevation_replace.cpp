#include "elevtool/elevation_replace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/parallel.h"

namespace elevtool {

namespace {

/// trunc(v) as an int; values that are not numbers count as 0, others are held in range.
int Trunc(double v) {
  if (!std::isfinite(v)) return 0;
  v = std::trunc(v);
  if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(v);
}

std::int16_t ToInt16(long long v) {
  return static_cast<std::int16_t>(std::clamp<long long>(v, std::numeric_limits<std::int16_t>::min(),
                                                         std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

std::int16_t MetresToFeet(int metres) { return ToInt16(Trunc(metres * kFeetPerMetre)); }

GridSampling PlanSampling(const ElevationGrid& grid, const CoverageSet& coverage, const TheaterExtent& extent,
                          int postsAcross, int postsDown) {
  GridSampling g;
  if (coverage.records.empty() || postsAcross <= 0 || postsDown <= 0) return g;
  const GeoRect& box = coverage.extent;
  g.offsetColumn =
      Trunc(std::fabs(static_cast<double>(extent.originLongitude) - box.west) * kCellsPerDegree + 0.5);
  g.offsetRow = Trunc(std::fabs(static_cast<double>(extent.originLatitude) - box.south) * kCellsPerDegree + 0.5);
  const double s = coverage.records[0].rows;
  int width, height;
  if (coverage.records.size() == 1) {
    width = grid.columns;
    height = grid.rows;
    const bool spansTheater = box.south == extent.originLatitude && box.north == extent.northLatitude &&
                              box.west == extent.originLongitude && box.east == extent.eastLongitude;
    if (spansTheater) {
      // A BMP or a saved file: the grid is the theater.
      g.stepAcross = g.stepDown = static_cast<double>(grid.columns) / postsAcross;
    } else {
      // A one-cell DED: the grid spans its cell, so the posts take the theater's share of it.
      g.stepAcross = grid.columns * (static_cast<double>(extent.longitudeExtent) / (box.east - box.west)) / postsAcross;
      g.stepDown = grid.rows * (static_cast<double>(extent.latitudeExtent) / (box.north - box.south)) / postsDown;
    }
  } else {
    width = Trunc((static_cast<double>(box.east) - box.west) * (s - 1));
    height = Trunc((static_cast<double>(box.north) - box.south) * (s - 1));
    g.stepAcross = (s - 1) * extent.longitudeExtent / postsAcross;
    g.stepDown = (s - 1) * extent.latitudeExtent / postsDown;
  }
  g.width = std::clamp(width, 0, grid.columns);
  g.height = std::clamp(height, 0, grid.rows);
  if (!std::isfinite(g.stepAcross) || !std::isfinite(g.stepDown) || g.stepAcross < 0 || g.stepDown < 0) {
    g.width = g.height = 0;  // nothing can be sampled
    g.stepAcross = g.stepDown = 0;
  }
  // A window wider than the grid counts the same cells as one just as wide.
  g.halfWindow = std::min(Trunc(g.stepAcross), std::max(g.width, g.height) + 1);
  return g;
}

bool ReplaceElevations(LevelMatrix& matrix, const ReplaceInputs& inputs, platform::Progress& progress) {
  const int across = matrix.PostsAcross();
  const int down = matrix.PostsDown();
  if (matrix.Empty() || inputs.grid == nullptr || inputs.coverage == nullptr) return !progress.CancelRequested();
  const ElevationGrid& grid = *inputs.grid;
  const GridSampling g = PlanSampling(grid, *inputs.coverage, inputs.extent, across, down);
  const bool sampled = g.width > 0 && g.height > 0;
  const long long W = g.width, H = g.height, n = g.halfWindow;
  const long long o = g.offsetColumn, h = g.offsetRow;
  const std::int16_t minElevation = static_cast<std::int16_t>(inputs.minElevation);

  std::vector<int> columnOf(static_cast<std::size_t>(across));
  for (int x = 0; x < across; ++x)
    columnOf[static_cast<std::size_t>(x)] = std::min<int>(Trunc(x * g.stepAcross + 0.5), g.width - 1);

  std::uint32_t* textures = matrix.TextureIds();
  std::int16_t* elevations = matrix.Elevations();

  auto store = [&](std::size_t i, long long v) {
    if (textures[i] == inputs.skipTextureId || elevations[i] < minElevation) return;
    elevations[i] = inputs.updateMode ? ToInt16(v) : MetresToFeet(static_cast<int>(v));
  };

  // Window sums come from per-row column sums and their running total, which gives the
  // very sums of the cell-by-cell average.
  auto doRows = [&](std::size_t fromRow, std::size_t toRow) {
    std::vector<long long> prefix;
    for (std::size_t yy = fromRow; yy < toRow; ++yy) {
      if (progress.CancelRequested()) return;
      const int y = static_cast<int>(yy);
      std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(across);
      if (!sampled) continue;
      const long long r = std::min<long long>(Trunc(y * g.stepDown + 0.5), H - 1);
      const long long gr = h + r;
      if (n <= 1) {
        for (int x = 0; x < across; ++x) {
          long long gc = o + columnOf[static_cast<std::size_t>(x)];
          const bool inside = gc < W && gr < H;
          if (inside && !grid.absent.empty() &&
              grid.absent[static_cast<std::size_t>(gr) * static_cast<std::size_t>(grid.columns) + static_cast<std::size_t>(gc)])
            continue;
          long long v = inside ? grid.At(static_cast<std::int32_t>(gr), static_cast<std::int32_t>(gc)) : 0;
          store(row + static_cast<std::size_t>(x), v);
        }
        continue;
      }
      // Cells counted: 0 < column < W - 1 and 0 < row < H - 1, within the window.
      const long long row0 = std::max(gr - n + 1, 1LL), row1 = std::min(gr + n - 1, H - 2);
      const long long span0 = std::max(o + columnOf.front() - n + 1, 1LL);
      const long long span1 = std::min(o + columnOf.back() + n - 1, W - 2);
      const bool anyCells = row0 <= row1 && span0 <= span1;
      if (anyCells) {
        prefix.assign(static_cast<std::size_t>(span1 - span0 + 2), 0);
        for (long long gy = row0; gy <= row1; ++gy) {
          const std::int16_t* cells = &grid.values[static_cast<std::size_t>(gy) * static_cast<std::size_t>(grid.columns)];
          for (long long gx = span0; gx <= span1; ++gx) prefix[static_cast<std::size_t>(gx - span0 + 1)] += cells[gx];
        }
        for (std::size_t k = 1; k < prefix.size(); ++k) prefix[k] += prefix[k - 1];
      }
      for (int x = 0; x < across; ++x) {
        long long v = 0;
        if (anyCells) {
          long long gc = o + columnOf[static_cast<std::size_t>(x)];
          long long c0 = std::max(gc - n + 1, span0), c1 = std::min(gc + n - 1, span1);
          if (c0 <= c1) {
            long long sum = prefix[static_cast<std::size_t>(c1 - span0 + 1)] - prefix[static_cast<std::size_t>(c0 - span0)];
            v = sum / ((c1 - c0 + 1) * (row1 - row0 + 1));
          }
        }
        store(row + static_cast<std::size_t>(x), v);
      }
    }
  };

  // Rows in groups ending on the rows progress is shown for (0, 100, 200, ...).
  for (int first = 0; first < down;) {
    const int nextReported = (first + kReplaceReportRows - 1) / kReplaceReportRows * kReplaceReportRows;
    int last = first == 0 ? 0 : std::min(down - 1, nextReported);
    platform::ParallelFor(static_cast<std::size_t>(last - first + 1),
                          [&](std::size_t a, std::size_t b) { doRows(first + a, first + b); });
    if (progress.CancelRequested()) return false;
    if (last % kReplaceReportRows == 0) {
      int shown = (last + 1) * across;
      progress.SetText(platform::ProgressField::Counter, std::to_string(shown));
      progress.SetPosition(shown);
    }
    first = last + 1;
  }
  return true;
}

}  // namespace elevtool
