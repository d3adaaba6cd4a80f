/*
 * Exports a small made-up theater to GeoTIFF and checks the file by reading it back through GDAL.
 * MakeTheater fills level 1 from FeetAt, so the expected value of every pixel can be computed
 * again from its post. The second test provokes failures, among them a full disk imitated by
 * WriteLimit, and compares the directory before and after.
 */
#include "scope/geotiff_export.h"

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>

#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <optional>
#include <cstring>

#include "elevtool/testing/level_files_for_tests.h"
#include "elevtool/theater_extent.h"
#include "platform/testing/temp_dir.h"
#include "scope/gdal_output.h"
#include "terrain/level_paths.h"
#include "terrain/testing/file_states.h"

namespace scope {
namespace {

using elevtool::testing_levels::WriteLevel;
using elevtool::testing_levels::WriteMap;
using testing_support::TempDir;

constexpr float kOriginLongitude = 124.5f;
constexpr float kOriginLatitude = 35.25f;

// The different factors for x and y make swapped axes or a flipped row order show up as wrong
// values. Results run from -700 to 2299, so negative elevations are covered too: post (0, 0) gives
// -700 and post (47, 47) gives 6486 % 3000 - 700 = -214.
std::int16_t FeetAt(int x, int y) { return static_cast<std::int16_t>((x * 37 + y * 101) % 3000 - 700); }

/// A theater of 2 level-2 blocks, its level 1 filled with FeetAt.
std::string MakeTheater(const TempDir& dir) {
  const std::string theater = dir / "theater";
  WriteMap(terrain::MapPath(theater), 2, 8.0f, terrain::PostLayout::Nine, true, kOriginLongitude, kOriginLatitude);
  WriteLevel(terrain::LevelPath(theater, 1), 3, terrain::PostLayout::Nine, [](int x, int y) {
    terrain::TerrainPost post;
    post.elevation = FeetAt(x, y);
    post.textureId = 5;
    return post;
  });
  return theater;
}

struct ReadBack {
  int width = 0, height = 0;
  std::array<double, 6> transform{};
  std::string authority, unit;
  GDALDataType type = GDT_Unknown;
  std::vector<double> values;
};

// Collects everything the tests compare, so the dataset can be closed before any check runs. A
// file that does not open records a failure and gives back an empty result of width 0, which the
// caller's assertion on the width then stops at.
ReadBack Read(const std::string& path) {
  UseGdal();
  ReadBack back;
  GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
  EXPECT_NE(dataset, nullptr) << path;
  if (dataset == nullptr) return back;
  back.width = GDALGetRasterXSize(dataset);
  back.height = GDALGetRasterYSize(dataset);
  GDALGetGeoTransform(dataset, back.transform.data());
  OGRSpatialReferenceH srs = GDALGetSpatialRef(dataset);
  // The spatial reference and its code text belong to the dataset, so the text is copied into a
  // string before GDALClose.
  if (srs != nullptr && OSRGetAuthorityCode(srs, nullptr) != nullptr) back.authority = OSRGetAuthorityCode(srs, nullptr);
  GDALRasterBandH band = GDALGetRasterBand(dataset, 1);
  back.unit = GDALGetRasterUnitType(band);
  back.type = GDALGetRasterDataType(band);
  // One factor is widened first so that the product is computed in size_t and not in int.
  back.values.resize(static_cast<std::size_t>(back.width) * back.height);
  EXPECT_EQ(GDALRasterIO(band, GF_Read, 0, 0, back.width, back.height, back.values.data(), back.width, back.height,
                         GDT_Float64, 0, 0),
            CE_None);
  GDALClose(dataset);
  return back;
}

TEST(ExportGeoTiff, WritesEveryPostNorthFirstOnThePostGeometry) {
  const struct {
    ExportUnit unit;
    GDALDataType type;
    const char* unitType;
    double scale;
  } cases[] = {{ExportUnit::Feet, GDT_Int16, "ft", 1.0}, {ExportUnit::Metres, GDT_Float32, "metre", 1 / 3.28084}};
  for (const auto& c : cases) {
    TempDir dir;
    const std::string theater = MakeTheater(dir);
    // The state before the export, to show that reading the level changes none of the theater's
    // own files.
    const auto before = testing_support::FilesBelow(theater);
    RenderLevel level;
    std::string error;
    ASSERT_TRUE(level.Open(theater, 1, error)) << error;
    ASSERT_TRUE(ExportGeoTiff(level, c.unit, dir / "level1.tif", error)) << error;
    EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(theater)), "");

    const ReadBack back = Read(dir / "level1.tif");
    ASSERT_EQ(back.width, 48);
    ASSERT_EQ(back.height, 48);
    EXPECT_EQ(back.type, c.type);
    EXPECT_EQ(back.unit, c.unitType);
    EXPECT_EQ(back.authority, "4326");
    const elevtool::TheaterExtent extent = elevtool::ComputeTheaterExtent(8.0f, kOriginLatitude, kOriginLongitude);
    const double dLon = extent.longitudeExtent / 48.0, dLat = extent.latitudeExtent / 48.0;
    // Each pixel is the cell centred on its post: the corner lies half a step outside post 0.
    EXPECT_NEAR(back.transform[0], kOriginLongitude - dLon / 2, 1e-12);
    EXPECT_NEAR(back.transform[1], dLon, 1e-15);
    EXPECT_EQ(back.transform[2], 0.0);
    // Row 0 holds post 47, the northernmost. Its cell reaches half a step beyond the post, so the
    // top edge lies 47.5 steps north of the origin.
    EXPECT_NEAR(back.transform[3], kOriginLatitude + 47.5 * dLat, 1e-12);
    EXPECT_EQ(back.transform[4], 0.0);
    // The row step is negative because rows run southward while latitude grows northward.
    EXPECT_NEAR(back.transform[5], -dLat, 1e-15);
    int wrong = 0;
    for (int row = 0; row < 48; ++row)
      for (int x = 0; x < 48; ++x) {
        // Rounded to float like the samples of the metres export, so the comparison can be exact.
        // Feet lose nothing by it, since a float holds every int16.
        const float expected = static_cast<float>(FeetAt(x, 47 - row) * c.scale);
        // Only the first four wrong posts are printed, but the counter goes on, so the check after
        // the loop still gives the full number.
        if (back.values[static_cast<std::size_t>(row) * 48 + x] != expected && ++wrong < 5)
          ADD_FAILURE() << "post " << x << "," << 47 - row << ": " << back.values[static_cast<std::size_t>(row) * 48 + x];
      }
    EXPECT_EQ(wrong, 0);
    // Only the GeoTIFF is left beside it: no temporary, no side file.
    EXPECT_EQ(testing_support::TemporariesBelow(dir.Path().string()).size(), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "level1.tif.aux.xml"));
  }
}

/// Files this process writes may not grow past `bytes` while it lives; a write past it
/// fails (EFBIG) as on a full disk.
class WriteLimit {
 public:
  explicit WriteLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    // By default SIGXFSZ ends the process. Ignored, it lets the write return an error that the
    // export can report.
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = old_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without privileges.
    lowered.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // The limit is lifted before the signal handler returns, so the default action is never in force
  // while the low limit holds.
  ~WriteLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_{};
  sighandler_t oldHandler_;
};

TEST(ExportGeoTiff, AnOutputThatCannotBeWrittenLeavesEveryFileAsItWas) {
  const struct {
    const char* name;
    const char* target;
    rlim_t limit;  // 0: none
  } cases[] = {
      {"a missing directory", "missing/level1.tif", 0},
      {"a directory", "adir", 0},
      {"a disk that fills", "level1.tif", 3000},
      {"a disk that fills, over an old file", "old.tif", 3000},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const std::string theater = MakeTheater(dir);
    std::filesystem::create_directories(dir / "adir");
    // An existing target with known bytes, to show that a failed export does not replace or
    // shorten it.
    testing_support::WriteBytes(dir / "old.tif", {1, 2, 3});
    RenderLevel level;
    std::string error;
    ASSERT_TRUE(level.Open(theater, 1, error)) << error;
    const auto before = testing_support::FilesBelow(dir.Path().string());
    bool written = true;
    {
      std::optional<WriteLimit> limit;
      // The 48 x 48 float samples alone take 9216 bytes, so a limit of 3000 stops the output
      // partway.
      if (c.limit != 0) limit.emplace(c.limit);
      written = ExportGeoTiff(level, ExportUnit::Metres, dir / c.target, error);
    }
    EXPECT_FALSE(written) << c.name;
    EXPECT_NE(error.find(c.target), std::string::npos) << c.name << ": " << error;
    // The limit has ended with the block above. The comparison covers the whole directory, so a
    // temporary left behind would show as a difference.
    EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(dir.Path().string())), "") << c.name;
  }
}

}  // namespace
}  // namespace scope
