/*
 * Generates a raster of synthetic hills and writes it through GDAL's C interface. The dataset is
 * created first, then given its position and coordinate system, then filled row by row from the
 * north edge down, and finally closed. Deleters on the smart pointers release the GDAL handles on
 * early returns as well. Heights follow from the pixel position alone, so the same area gives the
 * same heights again.
 */
#include "bench/elevtool/relief_dem.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace bench {

namespace {

struct DatasetClose {
  void operator()(void* dataset) const { GDALClose(dataset); }
};
struct SrsRelease {
  void operator()(void* srs) const { OSRRelease(srs); }
};

// Returns false so that callers can report and leave in one statement. The text is GDAL's latest
// error, so call it before another GDAL call can replace it.
bool Fail(const std::string& path, std::string* error) {
  if (error != nullptr) *error = path + ": " + CPLGetLastErrorMsg();
  return false;
}

}  // namespace

bool WriteReliefDem(const ReliefDemArea& area, const std::string& path, std::string* error) {
  GDALAllRegister();
  GDALDriverH driver = GDALGetDriverByName("GTiff");
  if (driver == nullptr) return Fail(path, error);
  const int width = area.longitudeCells * area.pixelsPerDegree;
  const int height = area.latitudeCells * area.pixelsPerDegree;
  std::unique_ptr<void, DatasetClose> dataset(GDALCreate(driver, path.c_str(), width, height, 1, GDT_Int16, nullptr));
  if (!dataset) return Fail(path, error);

  const double pixel = 1.0 / area.pixelsPerDegree;
  // The origin is the north-west corner, and the negative step makes rows run south: south 36 with
  // 5 cells puts the top edge at 41.
  double transform[6] = {static_cast<double>(area.west), pixel, 0.0,
                         static_cast<double>(area.south + area.latitudeCells), 0.0, -pixel};
  std::unique_ptr<void, SrsRelease> srs(OSRNewSpatialReference(nullptr));
  char* wkt = nullptr;
  if (GDALSetGeoTransform(dataset.get(), transform) != CE_None || OSRImportFromEPSG(srs.get(), 4326) != OGRERR_NONE ||
      OSRExportToWkt(srs.get(), &wkt) != OGRERR_NONE)
    return Fail(path, error);
  const CPLErr projected = GDALSetProjection(dataset.get(), wkt);
  // Freed before the result is checked, so that a failure does not leak the string.
  CPLFree(wkt);
  if (projected != CE_None) return Fail(path, error);
  GDALRasterBandH band = GDALGetRasterBand(dataset.get(), 1);
  GDALSetRasterUnitType(band, "m");

  // Hills of a few hundred metres that change at every pixel; the sum is separable, so a
  // row costs one addition a pixel.
  std::vector<float> across(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    across[static_cast<std::size_t>(x)] =
        static_cast<float>(420 * std::sin(x * 0.00041) + 160 * std::sin(x * 0.0019 + 1.3) + 25 * std::sin(x * 0.031));
  std::vector<std::int16_t> row(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    const float down =
        static_cast<float>(380 * std::sin(y * 0.00047 + 0.7) + 120 * std::sin(y * 0.0023 + 2.1) + 20 * std::sin(y * 0.029));
    // Heights below zero become the flat sea. The waves add up to at most 605 + 520, so no height
    // exceeds 1275 and the cast to int16 cannot overflow.
    for (int x = 0; x < width; ++x)
      row[static_cast<std::size_t>(x)] =
          static_cast<std::int16_t>(std::max(0.0f, 150.0f + across[static_cast<std::size_t>(x)] + down));
    if (GDALRasterIO(band, GF_Write, 0, y, width, 1, row.data(), width, 1, GDT_Int16, 0, 0) != CE_None)
      return Fail(path, error);
  }
  // The last blocks reach the file on close, which reports a failure only through GDAL's
  // error state.
  CPLErrorReset();
  dataset.reset();
  if (CPLGetLastErrorType() == CE_Failure) return Fail(path, error);
  return true;
}

}  // namespace bench
