#pragma once
// Raster DEMs for the tests, written with GDAL itself (a GeoTIFF in any EPSG system), and
// GDAL's own warp of one onto a level's posts through the gdalwarp program, read back.

#include <cpl_conv.h>
#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>

#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "elevtool/post_geometry.h"
#include "platform/testing/program_run.h"

namespace elevtool::testing_dem {

/// A north-up GeoTIFF: its top-left corner and pixel size in the units of `epsg`.
struct DemDescription {
  int epsg = 4326;
  double left = 0;
  double top = 0;
  double pixelWidth = 0;
  double pixelHeight = 0;  ///< positive: rows go south
  int width = 0;
  int height = 0;
  GDALDataType type = GDT_Float32;
  std::optional<double> nodata;
  std::string unit;  ///< the band's unit type, empty for none
  bool placed = true;  ///< false: no geotransform and no reference system
  /// The value of pixel (column, row), row 0 the northern.
  std::function<double(int column, int row)> value;
};

/// Writes `dem` to `path`; false after a test failure naming what went wrong.
inline bool WriteDem(const DemDescription& dem, const std::string& path) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  GDALDatasetH dataset = GDALCreate(driver, path.c_str(), dem.width, dem.height, 1, dem.type, nullptr);
  EXPECT_NE(dataset, nullptr) << path;
  if (dataset == nullptr) return false;
  if (dem.placed) {
    double transform[6] = {dem.left, dem.pixelWidth, 0, dem.top, 0, -dem.pixelHeight};
    GDALSetGeoTransform(dataset, transform);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, dem.epsg);
    GDALSetSpatialRef(dataset, srs);
    OSRRelease(srs);
  }
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  if (dem.nodata) GDALSetRasterNoDataValue(band, *dem.nodata);
  if (!dem.unit.empty()) GDALSetRasterUnitType(band, dem.unit.c_str());
  std::vector<double> row(static_cast<std::size_t>(dem.width));
  bool written = true;
  for (int y = 0; y < dem.height && written; ++y) {
    for (int x = 0; x < dem.width; ++x) row[static_cast<std::size_t>(x)] = dem.value(x, y);
    written = GDALRasterIO(band, GF_Write, 0, y, dem.width, 1, row.data(), dem.width, 1, GDT_Float64, 0, 0) == CE_None;
  }
  GDALClose(dataset);
  EXPECT_TRUE(written) << path;
  return written;
}

/// What gdalwarp makes of `dem` on the posts of `geometry` with `method`, written to
/// `out`: posts x posts values, rows south first; nodata (the DEM's own) becomes NaN.
inline std::vector<double> GdalwarpOntoPosts(const std::string& dem, const PostGeometry& geometry,
                                             const std::string& method, const std::string& out) {
  const std::array<double, 4> b = PostCellBounds(geometry);
  auto exact = [](double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return std::string(text);
  };
  const std::string side = std::to_string(geometry.posts);
  testing_support::ProgramStart start;
  start.program = THEATER_GDALWARP;
  start.args = {"-q", "-overwrite", "-t_srs", "EPSG:4326", "-te", exact(b[0]), exact(b[1]), exact(b[2]), exact(b[3]),
                "-ts", side, side, "-r", method, "-ot", "Float64", dem, out};
  const testing_support::ProgramRun run = testing_support::StartProgram(start);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  std::vector<double> values;
  GDALDatasetH dataset = GDALOpen(out.c_str(), GA_ReadOnly);
  EXPECT_NE(dataset, nullptr) << out;
  if (dataset == nullptr) return values;
  const auto p = static_cast<std::size_t>(geometry.posts);
  std::vector<double> northFirst(p * p);
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  int hasNodata = FALSE;
  const double nodata = GDALGetRasterNoDataValue(band, &hasNodata);
  EXPECT_EQ(GDALRasterIO(band, GF_Read, 0, 0, geometry.posts, geometry.posts, northFirst.data(), geometry.posts,
                         geometry.posts, GDT_Float64, 0, 0),
            CE_None);
  GDALClose(dataset);
  values.resize(p * p);
  for (std::size_t r = 0; r < p; ++r)
    for (std::size_t c = 0; c < p; ++c) {
      const double v = northFirst[r * p + c];
      values[(p - 1 - r) * p + c] = hasNodata && v == nodata ? std::numeric_limits<double>::quiet_NaN() : v;
    }
  return values;
}

}  // namespace elevtool::testing_dem
