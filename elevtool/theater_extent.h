#pragma once
// The theater's place on the globe: its south-west corner, its size in degrees and its
// north-east corner, from the header's `feet` and the origin.

#include "elevtool/elevation_grid.h"

namespace elevtool {

/// The header's `feet` times this is the theater's width in feet.
inline constexpr float kFeetScale = 4096.0f;
inline constexpr float kMetresPerFoot = 0.3048f;
/// Radians per degree, to the digits the extents are worked out with.
inline constexpr double kRadiansPerDegree = 0.017453292;
/// Metres per degree of longitude on the equator.
inline constexpr double kMetresPerLongitudeDegree = 111323.90890368;
/// Degrees of latitude per metre.
inline constexpr double kLatitudeDegreesPerMetre = 0.000009013144617668567;
/// Degrees from south to north and from west to east of the Korea theater, which its
/// elevation jobs take in place of the extents its `feet` gives.
inline constexpr float kKoreaLatitudeExtent = 9.0f;
inline constexpr float kKoreaLongitudeExtent = 10.0f;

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

/// Width of the theater in metres: feet x kFeetScale x kMetresPerFoot, all in single
/// precision.
float TheaterWidthMetres(float feet);

/// The extent of a theater `feet` wide whose south-west corner is at the origin. The
/// extents are worked out in double precision from the single-precision width and kept
/// as float32; the north-east corner is the float32 sum of corner and extent.
TheaterExtent ComputeTheaterExtent(float feet, float originLatitude, float originLongitude);

/// The Korea theater's extent from its south-west corner: kKoreaLatitudeExtent by
/// kKoreaLongitudeExtent degrees, the north-east corner their float32 sums with the corner.
TheaterExtent KoreaTheaterExtent(float originLatitude, float originLongitude);

}  // namespace elevtool
