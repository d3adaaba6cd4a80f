#include "elevtool/theater_extent.h"

#include <cmath>

namespace elevtool {

float TheaterWidthMetres(float feet) { return feet * 4096.0f * 0.3048f; }

TheaterExtent ComputeTheaterExtent(float feet, float originLatitude, float originLongitude) {
  const double width = TheaterWidthMetres(feet);
  TheaterExtent extent;
  extent.originLatitude = originLatitude;
  extent.originLongitude = originLongitude;
  extent.longitudeExtent =
      static_cast<float>(width / (std::cos(originLatitude * 0.017453292) * 111323.90890368));
  extent.latitudeExtent = static_cast<float>(width * 0.000009013144617668567);
  extent.northLatitude = originLatitude + extent.latitudeExtent;
  extent.eastLongitude = originLongitude + extent.longitudeExtent;
  return extent;
}

}  // namespace elevtool
