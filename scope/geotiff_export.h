#pragma once
// A level's elevations as a GeoTIFF for GIS tools: one band, P x P, rows north first, in
// WGS 84 longitude/latitude (EPSG:4326) with the geotransform of the level's post geometry
// (elevtool/post_geometry.h), each pixel the cell its post stands for.

#include <string>

#include "scope/render_level.h"

namespace scope {

/// The export's sample type and unit.
enum class ExportUnit {
  Feet,    ///< int16, the stored feet; unit type "ft"
  Metres,  ///< float32, feet / 3.28084; unit type "metre"
};

/// Feet per metre, as the theater tools convert.
inline constexpr double kFeetPerMetre = 3.28084;

/// Writes `level` to `target` by way of a temporary beside it. False with `error` naming
/// `target` and the reason.
bool ExportGeoTiff(const RenderLevel& level, ExportUnit unit, const std::string& target, std::string& error);

}  // namespace scope
