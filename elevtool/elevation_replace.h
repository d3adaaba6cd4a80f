#pragma once
// Replacement of a level's elevations by values sampled from the user's elevation grid.

#include <cstdint>

#include "elevtool/elevation_grid.h"
#include "elevtool/level_matrix.h"
#include "elevtool/theater_extent.h"
#include "platform/progress.h"

namespace elevtool {

/// Cells of the grid per degree.
inline constexpr int kCellsPerDegree = 1200;
/// Feet per metre, as the replacement converts a DED or BMP grid's metres.
inline constexpr double kFeetPerMetre = 3.28084;
/// Progress is shown after every this many post rows (0, 100, 200, ...).
inline constexpr int kReplaceReportRows = 100;

/// What the replacement reads besides the matrix.
struct ReplaceInputs {
  const ElevationGrid* grid = nullptr;
  const CoverageSet* coverage = nullptr;
  TheaterExtent extent;
  std::uint32_t skipTextureId = 0;  ///< posts with this texture keep their elevation
  std::int32_t minElevation = 0;    ///< posts below it (as int16) keep their elevation
  bool updateMode = false;          ///< the grid holds feet, not metres
};

/// How the posts of a level map onto the grid (worked out once per pass).
struct GridSampling {
  int offsetColumn = 0;  ///< o: the theater's west edge, in cells from the coverage's west
  int offsetRow = 0;     ///< h: the theater's south edge, in cells from the coverage's south
  int width = 0;         ///< W, never more than the grid's columns
  int height = 0;        ///< H, never more than the grid's rows
  double stepAcross = 0; ///< t
  double stepDown = 0;   ///< u
  int halfWindow = 0;    ///< n = trunc(t)
};

/// The sampling of a level of postsAcross x postsDown posts. A grid of one record is
/// addressed by its real columns and rows (the record's rows value may be one more than
/// the grid holds, as for a single one-degree DED cell), with the step taken from them.
GridSampling PlanSampling(const ElevationGrid& grid, const CoverageSet& coverage, const TheaterExtent& extent,
                          int postsAcross, int postsDown);

/// Metres to feet: trunc(v x 3.28084), held within the int16 range.
std::int16_t MetresToFeet(int metres);

/// Sets the elevation of every post that is neither skipped by texture nor below the
/// minimum to the value sampled at its place of the grid (a window average when the step
/// is 2 cells or more); a post sampled one for one from a cell the grid marks absent keeps
/// its elevation. Reports (y + 1) x postsAcross after post rows 0, 100, 200, ...
/// Returns false when stopped (the matrix is then partly changed): progress.CancelRequested()
/// is asked once a post row on the pass's threads, and after every group of rows.
bool ReplaceElevations(LevelMatrix& matrix, const ReplaceInputs& inputs, platform::Progress& progress);

}  // namespace elevtool
