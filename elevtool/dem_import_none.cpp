// The raster DEM import of a build without GDAL: no raster is read, so every map file that
// is neither a DED nor a BMP gets the box of a file GDAL cannot read.
#include "elevtool/dem_import.h"

#include "elevtool/elevtool_texts.h"

namespace elevtool {

ImportResult ImportDem(const std::string& mapFile, const TheaterExtent&, std::int32_t, Resampling,
                       const ImportServices& services, CoverageSet&, ElevationGrid&) {
  texts::ShowBox(services.messages, texts::kNotDed, {mapFile});
  return ImportResult::Refused;
}

}  // namespace elevtool
