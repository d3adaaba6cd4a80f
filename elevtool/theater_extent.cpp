/*
 * Turns a theater's width and south-west corner into extents in degrees and a north-east corner,
 * or applies Korea's fixed extents to the corner.
 */
#include "elevtool/theater_extent.h"

#include <cmath>

namespace elevtool {

// A `feet` of 1000 stands for 4,096,000 feet, about 1,248,461 metres.
float TheaterWidthMetres(float feet) { return feet * kFeetScale * kMetresPerFoot; }

TheaterExtent ComputeTheaterExtent(float feet, float originLatitude, float originLongitude) {
  const double width = TheaterWidthMetres(feet);
  TheaterExtent extent;
  extent.originLatitude = originLatitude;
  extent.originLongitude = originLongitude;
  // A degree of longitude shrinks with the cosine of the latitude, taken here at the southern edge
  // for the whole theater.
  extent.longitudeExtent =
      static_cast<float>(width / (std::cos(originLatitude * kRadiansPerDegree) * kMetresPerLongitudeDegree));
  extent.latitudeExtent = static_cast<float>(width * kLatitudeDegreesPerMetre);
  extent.northLatitude = originLatitude + extent.latitudeExtent;
  extent.eastLongitude = originLongitude + extent.longitudeExtent;
  return extent;
}

TheaterExtent KoreaTheaterExtent(float originLatitude, float originLongitude) {
  return TheaterExtent{originLatitude,
                       originLongitude,
                       originLatitude + kKoreaLatitudeExtent,
                       originLongitude + kKoreaLongitudeExtent,
                       kKoreaLatitudeExtent,
                       kKoreaLongitudeExtent};
}

}  // namespace elevtool
