#pragma once
// Elevations from a MultiGen DED file: a summary, a table of one-degree cells and, per
// cell, profiles of big-endian int16 metres (west to east, each south to north). The cells
// are assembled into one ElevationGrid of P x P posts per cell (P normally 1200).

#include <cstdint>
#include <string>
#include <vector>

#include "elevtool/byte_source.h"
#include "elevtool/elevation_grid.h"
#include "elevtool/import_result.h"

namespace elevtool {

/// Offset of the cell table and size of one record in it.
inline constexpr std::uint64_t kDedCellTableOffset = 160;
inline constexpr std::uint64_t kDedRecordBytes = 40;
/// Posts per cell side of the assembled grid.
inline constexpr std::int32_t kDedPostsPerCell = 1200;

/// What is wrong with a DED file, found before anything is allocated or built.
enum class DedError {
  None,
  NotDed,             ///< shorter than 8 bytes, or the magic is not "SSYS"
  SummaryOutside,     ///< the summary offset points outside the file
  CellTableTooLong,   ///< no cells, or the cell table does not fit the file
  CellBadValues,      ///< a record holds a NaN or an infinity
  CellNoSize,         ///< a record's rows or columns are not positive
  TooWide,            ///< more than 20 whole degrees of extent
  EmptyExtent,        ///< no grid rows or columns, or no cell in the grid's slots
  CellShortProfiles,  ///< profiles hold fewer values than the cell side P
  CellOutsideFile,    ///< a cell's elevations run past the end of the file
};

/// Sizes of the grid a DED file builds.
struct DedLayout {
  std::int32_t latitudeCells = 0;   ///< n: cells south to north
  std::int32_t longitudeCells = 0;  ///< m: cells west to east
  std::int32_t cellSide = 0;        ///< P: posts per cell side
  std::int32_t profileLength = 0;   ///< rows of the first record: values per profile read
};

/// The parsed summary and cell table, with the coverage they describe.
struct DedParse {
  DedError error = DedError::None;
  std::int32_t badCell = -1;    ///< file-order index of the record at fault, when one is
  std::int32_t summaryOffset = 0;
  std::int32_t cellCount = 0;
  std::int16_t minElevation = 0;  ///< read, not used
  std::int16_t maxElevation = 0;  ///< read, not used
  CoverageSet coverage;           ///< records, sorted order, extent, cell grid
  DedLayout layout;
};

/// The summary offset from the first 4 bytes: little-endian, or big-endian when the
/// little-endian value is not positive.
std::int32_t ReadSummaryOffset(const std::uint8_t* first4);

/// True when `mapFile` (native path) opens and does not begin as a DED file does (8 bytes
/// at least, the magic "SSYS" in any case at offset 4): a raster DEM, say. A file that
/// does not open is left to the DED import, which says so.
bool OpensAsOtherThanDed(const std::string& mapFile);

/// Reads the summary and the cell table, sorts the records, fills the cell grid and works
/// out the layout; checks that everything the build will read lies inside the file.
DedParse ParseDed(ByteSource& file);

/// False when the DED does not cover the theater (one degree of tolerance on the north).
bool DedCoversTheater(const GeoRect& ded, const GeoRect& theater);

/// False when the DED and the theater share no area at all: every post would be sampled
/// from cells that lie elsewhere.
bool DedMeetsTheater(const GeoRect& ded, const GeoRect& theater);

/// How building the grid ended.
enum class DedBuild {
  Built,
  Stopped,      ///< the progress was cancelled after a cell; the grid is released
  OutOfMemory,  ///< the grid could not be allocated
  ReadFailed,   ///< the file ended early (it changed since it was parsed)
};

/// Fills `grid` from the cells of a successful parse; the caller has set up the stage.
/// Shows nothing. services.progress.CancelRequested() is asked after every cell, on the
/// build's threads.
DedBuild BuildDedGrid(ByteSource& file, const DedParse& parse, const ImportServices& services,
                      ElevationGrid& grid);

/// The whole import as a job runs it: opens `mapFile` (native path), parses, refuses a DED
/// that lies wholly outside the theater and warns when it covers only a part (the rest is
/// sampled as sea), sets up the stage "Building DED Matrix - Cells:", builds.
/// Shows the refusal messages itself.
ImportResult ImportDed(const std::string& mapFile, const GeoRect& theater, const ImportServices& services,
                       CoverageSet& coverage, ElevationGrid& grid);

}  // namespace elevtool
