#pragma once
// Runs a theaterscope command function as main would, its stderr caught in a string, and
// reads a written raster back through GDAL, for the command tests.

#include <gdal.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "scope/gdal_output.h"

namespace scope::testing_commands {

struct CommandRun {
  int exitCode = -1;
  std::string err;
};

using CommandFunction = int (*)(const std::vector<std::string>&, std::FILE*, std::FILE*);

inline CommandRun RunCommand(CommandFunction command, const std::vector<std::string>& args) {
  CommandRun run;
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  run.exitCode = command(args, out, err);
  std::rewind(err);
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;) run.err.append(buffer, n);
  std::fclose(out);
  std::fclose(err);
  return run;
}

/// A raster read back whole: its size, bands and every sample, band after band.
struct Raster {
  int width = 0, height = 0, bands = 0;
  std::string driver;
  std::vector<std::uint8_t> samples;
  std::uint8_t At(int band, int x, int y) const {
    return samples[(static_cast<std::size_t>(band) * height + y) * width + x];
  }
  /// The distinct values of one band.
  std::set<std::uint8_t> Distinct(int band) const {
    std::set<std::uint8_t> values;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) values.insert(At(band, x, y));
    return values;
  }
};

inline Raster ReadRaster(const std::string& path) {
  UseGdal();
  Raster raster;
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  EXPECT_NE(dataset, nullptr) << path;
  if (dataset == nullptr) return raster;
  raster.width = GDALGetRasterXSize(dataset);
  raster.height = GDALGetRasterYSize(dataset);
  raster.bands = GDALGetRasterCount(dataset);
  raster.driver = GDALGetDriverShortName(GDALGetDatasetDriver(dataset));
  raster.samples.resize(static_cast<std::size_t>(raster.width) * raster.height * raster.bands);
  EXPECT_EQ(GDALDatasetRasterIO(dataset, GF_Read, 0, 0, raster.width, raster.height, raster.samples.data(),
                                raster.width, raster.height, GDT_Byte, raster.bands, nullptr, 0, 0, 0),
            CE_None);
  GDALClose(dataset);
  return raster;
}

}  // namespace scope::testing_commands
