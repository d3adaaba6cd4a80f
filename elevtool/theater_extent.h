#pragma once
// The theater's place on the globe: its south-west corner, its size in degrees and its
// north-east corner, from the header's `feet` and the origin.

#include "elevtool/elevation_grid.h"

namespace elevtool {

/// Corners and extents in float32 degrees.
struct TheaterExtent {
  float originLatitude = 0;   ///< south-west corner
  float originLongitude = 0;
  float northLatitude = 0;    ///< north-east corner
  float eastLongitude = 0;
  float latitudeExtent = 0;   ///< degrees from south to north
  float longitudeExtent = 0;  ///< degrees from west to east

  /// The theater as a box (south, north, west, east).
  GeoRect Box() const { return {originLatitude, northLatitude, originLongitude, eastLongitude}; }
};

/// Width of the theater in metres: feet x 4096 x 0.3048, all in single precision.
float TheaterWidthMetres(float feet);

/// The extent of a theater `feet` wide whose south-west corner is at the origin. The
/// extents are worked out in double precision from the single-precision width and kept
/// as float32; the north-east corner is the float32 sum of corner and extent.
TheaterExtent ComputeTheaterExtent(float feet, float originLatitude, float originLongitude);

}  // namespace elevtool
