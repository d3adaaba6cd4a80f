// The pure parts of the raster DEM import, in every build: they need no GDAL.
#include "elevtool/dem_import.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "elevtool/elevation_replace.h"
#include "platform/text_util.h"

namespace elevtool {

std::string_view ResamplingName(Resampling method) {
  switch (method) {
    case Resampling::Automatic: return {};
    case Resampling::Near: return "near";
    case Resampling::Bilinear: return "bilinear";
    case Resampling::Cubic: return "cubic";
    case Resampling::Average: return "average";
  }
  return {};
}

// Both sides of a pixel must be strictly smaller than the post spacing for averaging; a pixel
// finer in one direction only, or exactly as large as the spacing, gets bilinear.
Resampling ChooseResampling(Resampling requested, double pixelLon, double pixelLat, const PostGeometry& posts) {
  if (requested != Resampling::Automatic) return requested;
  return pixelLon < posts.dLon && pixelLat < posts.dLat ? Resampling::Average : Resampling::Bilinear;
}

bool UnitIsFeet(std::string_view unit) {
  // The equal length turns the prefix test into a whole match, so "ftx" is not taken for "ft".
  for (std::string_view feet : {"ft", "foot", "US survey foot"})
    if (unit.size() == feet.size() && platform::StartsWithIgnoreCase(unit, feet)) return true;
  return false;
}

std::int16_t DemValueToFeet(double value, bool inFeet) {
  // Truncation goes toward zero and comes before the clamp: -1.5 m is -4.92 feet and gives -4,
  // 10000 m is 32808 feet and is held at 32767. Callers must sort out NaN first, as the clamp
  // would let it through to the cast.
  const double feet = std::trunc(inFeet ? value : value * kFeetPerMetre);
  return static_cast<std::int16_t>(std::clamp<double>(feet, std::numeric_limits<std::int16_t>::min(),
                                                      std::numeric_limits<std::int16_t>::max()));
}

}  // namespace elevtool
