#pragma once
// Saved elevation files: one int16 little-endian value in feet per post of level 0, in
// matrix order, without a header. A value below -500 on reading stands for a run of
// (-500 - v) zero cells; the writer never produces one. Also the elevation copy of a
// Replace run.

#include <cstddef>
#include <cstdint>
#include <string>

#include "elevtool/elevation_grid.h"
#include "elevtool/level_matrix.h"
#include "platform/progress.h"

namespace elevtool {

/// The lowest elevation a saved file holds literally; lower values mark runs of zeros.
inline constexpr std::int16_t kLowestSavedElevation = -500;

/// How a write went.
struct ElevationFileWrite {
  bool written = false;      ///< false: the file could not be created or written whole
  int error = 0;             ///< errno of the failure when not written
  std::size_t clamped = 0;   ///< elevations below -500 ft saved as -500 ft
  bool stopped = false;      ///< the progress was cancelled; the file holds only a part
};

/// Writes the elevation of every post of `matrix` to `path`. An elevation below -500 ft,
/// which would read back as a run of zeros, is saved as -500 and counted. Reports the post
/// number after posts 0, 100, 200, ... A cancel of `progress` is seen between pieces of
/// the file and stops the write.
ElevationFileWrite WriteElevationFile(const std::string& path, const LevelMatrix& matrix,
                                      platform::Progress& progress);

/// How a read went.
enum class ElevationFileStatus {
  Read,        ///< every cell received a value
  CannotOpen,  ///< the file could not be opened
  Truncated,   ///< the file ended before the last cell (cellsRead tells where)
  Stopped,     ///< the progress was cancelled
  NoMemory,    ///< the grid could not be allocated
};

struct ElevationFileRead {
  ElevationFileStatus status = ElevationFileStatus::CannotOpen;
  std::size_t cellsRead = 0;  ///< cells given a value (or skipped by runs) before the file ended
  /// Read: the file goes on past the last cell (more bytes, or a run reaching beyond it),
  /// so it was saved for a level of another size.
  bool longerThanGrid = false;
};

/// Reads `path` into a new zeroed grid of rows x columns cells (the current level's posts).
/// Reports the cell counter whenever it reaches a multiple of 100. A file too short for
/// the grid is reported, not padded with its last value. What lies past the last cell is
/// not read into the grid, only told (longerThanGrid).
ElevationFileRead ReadElevationFile(const std::string& path, std::int32_t rows, std::int32_t columns,
                                    ElevationGrid& grid, platform::Progress& progress);

/// Copies the elevation of every post of `replacement` to the same post of `level`; the
/// other fields of `level` stay. Reports i every `progressInterval` posts. Always true
/// when both have the same shape; false (nothing copied) otherwise.
bool CopyReplacementElevations(LevelMatrix& level, const LevelMatrix& replacement, int progressInterval,
                               platform::Progress& progress);

}  // namespace elevtool
