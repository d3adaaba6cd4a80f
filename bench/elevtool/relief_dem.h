#pragma once
// A generated raster DEM for the import benchmark: smooth hills with a sea at 0 m, int16
// metres, as a GeoTIFF in longitude/latitude (EPSG:4326) over whole-degree cells, its
// pixels 1 / pixelsPerDegree degrees a side, as the common one-arc-second DEMs come.

#include <string>

namespace bench {

/// The DEM's area: whole-degree cells from a south-west corner, and the pixel size.
struct ReliefDemArea {
  int south = 0;                ///< latitude of the south edge, whole degrees
  int west = 0;                 ///< longitude of the west edge, whole degrees
  int latitudeCells = 1;        ///< degrees south to north
  int longitudeCells = 1;       ///< degrees west to east
  int pixelsPerDegree = 3600;   ///< 3600: one arc-second
};

/// Writes the GeoTIFF at `path`, row by row. False, with `error` naming the file, when it
/// cannot be created or written.
bool WriteReliefDem(const ReliefDemArea& area, const std::string& path, std::string* error);

}  // namespace bench
