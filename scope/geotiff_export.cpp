/*
 * Turns one terrain level into a single-band GeoTIFF. ExportGeoTiff gives a MemDataset its
 * geotransform, coordinate system and samples, in feet or converted to metres, and then passes it
 * to WriteRaster, which makes the file. A failure before that last step returns an error with the
 * target untouched.
 */
#include "scope/geotiff_export.h"

#include <ogr_srs_api.h>

#include <array>
#include <vector>

#include "platform/text_util.h"
#include "scope/gdal_output.h"
#include "scope/render_texts.h"

namespace scope {
namespace {

constexpr int kWgs84 = 4326;

/// Sets EPSG:4326 on `dataset`, longitude first as the geotransform has it.
bool SetLongitudeLatitude(GDALDatasetH dataset) {
  OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
  bool ok = OSRImportFromEPSG(srs, kWgs84) == OGRERR_NONE;
  // EPSG:4326 itself puts latitude first. Without this the geotransform's x and y would be read as
  // latitude and longitude.
  OSRSetAxisMappingStrategy(srs, OAMS_TRADITIONAL_GIS_ORDER);
  ok = ok && GDALSetSpatialRef(dataset, srs) == CE_None;
  OSRDestroySpatialReference(srs);
  return ok;
}

}  // namespace

bool ExportGeoTiff(const RenderLevel& level, ExportUnit unit, const std::string& target, std::string& error) {
  const int posts = level.Posts();
  const bool metres = unit == ExportUnit::Metres;
  MemDataset mem(posts, posts, 1, metres ? GDT_Float32 : GDT_Int16);
  if (mem.Get() == nullptr) {
    error = platform::FormatText(render_texts::kCannotWrite, {target, render_texts::kNoMemoryForRaster});
    return false;
  }
  std::array<double, 6> transform = elevtool::PostGeoTransform(level.Geometry());
  GDALSetGeoTransform(mem.Get(), transform.data());
  if (!SetLongitudeLatitude(mem.Get())) {
    error = platform::FormatText(render_texts::kCannotWrite, {target, render_texts::kGdalFailed});
    return false;
  }
  GDALRasterBandH band = GDALGetRasterBand(mem.Get(), 1);
  std::vector<std::int16_t> feet = level.Elevations();
  CPLErr written;
  if (metres) {
    std::vector<float> values(feet.size());
    // The division is done in double and only the result is rounded to float: 1000 ft becomes
    // about 304.8 m.
    for (std::size_t i = 0; i < feet.size(); ++i) values[i] = static_cast<float>(feet[i] / kFeetPerMetre);
    written = GDALRasterIO(band, GF_Write, 0, 0, posts, posts, values.data(), posts, posts, GDT_Float32, 0, 0);
  } else {
    // The two zero spacings tell GDAL that the samples lie packed, row after row, with no gaps.
    written = GDALRasterIO(band, GF_Write, 0, 0, posts, posts, feet.data(), posts, posts, GDT_Int16, 0, 0);
  }
  GDALSetRasterUnitType(band, metres ? "metre" : "ft");
  if (written != CE_None) {
    error = platform::FormatText(render_texts::kCannotWrite, {target, render_texts::kNoMemoryForRaster});
    return false;
  }
  // Float32 metres of the largest levels pass the 4 GiB a plain TIFF can address.
  char bigTiff[] = "BIGTIFF=IF_SAFER";
  // GDAL option lists end at a null pointer, so the last entry must stay.
  char* options[] = {bigTiff, nullptr};
  return WriteRaster(mem.Get(), "GTiff", options, target, error);
}

}  // namespace scope
