/*
 * Runs the import through GDAL on small synthetic rasters and checks the grid, the coverage, the
 * progress and the message boxes. Each raster is described by a placement and a formula for its
 * pixels, written to a temporary directory by WriteDem and then imported with recording services.
 * The expected posts come from GdalwarpOntoPosts for the same geometry and method, so a difference
 * points at the import's options, row order or conversion. Further tests cover orientation,
 * refusals and cancelling.
 */
#include "elevtool/dem_import.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "elevtool/elevtool_texts.h"
#include "elevtool/testing/cancel_after_progress.h"
#include "elevtool/testing/test_dem.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"

namespace elevtool {
namespace {

using testing_dem::DemDescription;
using testing_dem::GdalwarpOntoPosts;
using testing_dem::WriteDem;
using testing_support::TempDir;
using testing_support::WriteBytes;

/// A theater of about 0.4 x 0.34 degrees at the default origin, and a level of 64 posts.
const TheaterExtent kExtent = ComputeTheaterExtent(30.0f, 33.84375f, 123.0f);
// Posts lie roughly 0.006 degrees apart in longitude and 0.005 in latitude. That makes pixels of
// 0.002 degrees finer than the posts, and those of 0.008 or 0.01 coarser, which decides the
// automatic method in the cases below.
constexpr std::int32_t kPosts = 64;

/// 100 m pixels in UTM zone 51 over the whole theater, metres with a fraction.
DemDescription UtmDem() {
  DemDescription d;
  d.epsg = 32651;
  // 700 x 1000 pixels of 100 m reach from easting 470000 to 540000 and from northing 3810000 down
  // to 3710000.
  d.left = 470000, d.top = 3810000, d.pixelWidth = d.pixelHeight = 100, d.width = 700, d.height = 1000;
  d.value = [](int x, int y) { return 50 + 0.7 * x + 0.4 * y + 3.3 * std::sin(x * 0.1); };
  return d;
}

/// 0.01-degree pixels over the theater's western part only, coarser than the posts.
DemDescription WestPartDem() {
  DemDescription d;
  // Thirty pixels of 0.01 degrees end at longitude 123.2, about halfway across the theater, so the
  // posts further east get no value.
  d.left = 122.9, d.top = 34.3, d.pixelWidth = d.pixelHeight = 0.01, d.width = 30, d.height = 60;
  d.nodata = -9999;
  d.value = [](int x, int y) { return 300.25 + 5 * x - 2 * y; };
  return d;
}

/// Int16 metres over the whole theater with a round nodata hole in it.
DemDescription HoleDem() {
  DemDescription d;
  d.left = 122.95, d.top = 34.25, d.pixelWidth = d.pixelHeight = 0.002, d.width = 250, d.height = 250;
  d.type = GDT_Int16;
  d.nodata = -32768;
  d.value = [](int x, int y) {
    // The hole has a radius of 30 pixels (30 squared is 900), or 0.06 degrees, and its centre near
    // 123.19 east, 34.01 north lies well inside the theater.
    return (x - 120) * (x - 120) + (y - 120) * (y - 120) < 900 ? -32768.0 : 1000.0 + x - y;
  };
  return d;
}

/// Feet, as its unit type says.
DemDescription FeetDem() {
  DemDescription d;
  d.left = 122.9, d.top = 34.3, d.pixelWidth = d.pixelHeight = 0.008, d.width = 70, d.height = 70;
  d.unit = "ft";
  // The fraction in these values shows that feet are truncated without being scaled.
  d.value = [](int x, int y) { return 2000.6 + 3 * x - 0.5 * y; };
  return d;
}

// One import with its own recorders and results. Each case needs a fresh one, because the recorded
// messages and events are checked as those of a single run.
struct Import {
  platform::RecordingMessages messages;
  platform::RecordingProgress progress;
  CoverageSet coverage;
  ElevationGrid grid;
  ImportResult result = ImportResult::Refused;
  ImportResult Run(const std::string& path, Resampling resampling = Resampling::Automatic,
                   std::int32_t posts = kPosts) {
    result = ImportDem(path, kExtent, posts, resampling, {messages, progress}, coverage, grid);
    return result;
  }
};

// Every case is warped twice, by the reference and by the import, and then compared post by post.
TEST(DemImport, PostsAreGdalwarpsValuesInFeetAndAbsentWhereItHasNone) {
  struct Case {
    const char* name;
    DemDescription dem;
    Resampling requested;
    const char* method;  // the warp's method, as gdalwarp is given it
    bool feet;
    bool someAbsent;
  } cases[] = {
      {"UTM, pixels finer than the posts", UtmDem(), Resampling::Automatic, "average", false, false},
      {"UTM, near", UtmDem(), Resampling::Near, "near", false, false},
      {"UTM, cubic", UtmDem(), Resampling::Cubic, "cubic", false, false},
      {"lon/lat, coarser pixels over a part", WestPartDem(), Resampling::Automatic, "bilinear", false, true},
      {"lon/lat with a nodata hole", HoleDem(), Resampling::Automatic, "average", false, true},
      {"nodata hole, bilinear", HoleDem(), Resampling::Bilinear, "bilinear", false, true},
      {"feet", FeetDem(), Resampling::Automatic, "bilinear", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string dem = dir / "dem.tif";
    ASSERT_TRUE(WriteDem(c.dem, dem));
    const std::vector<double> want = GdalwarpOntoPosts(dem, PostGeometryOf(kExtent, kPosts), c.method, dir / "w.tif");
    ASSERT_EQ(want.size(), static_cast<std::size_t>(kPosts * kPosts));

    Import import;
    ASSERT_EQ(import.Run(dem, c.requested), ImportResult::Built);
    EXPECT_TRUE(import.messages.shown.empty());
    const ElevationGrid& grid = import.grid;
    ASSERT_EQ(grid.rows, kPosts);
    ASSERT_EQ(grid.columns, kPosts);
    EXPECT_TRUE(grid.feet);
    ASSERT_EQ(grid.absent.size(), want.size());
    std::size_t absent = 0;
    // Elements are compared at equal indices, so the reference has to come in the grid's order,
    // rows south first.
    for (std::size_t i = 0; i < want.size(); ++i) {
      const bool none = std::isnan(want[i]);
      absent += none;
      ASSERT_EQ(grid.absent[i] != 0, none) << "post " << i;
      if (!none) {
        // The expected value needs no clamp: the highest input, 1249 m in the nodata DEM, is only
        // about 4098 feet.
        const double feet = std::trunc(c.feet ? want[i] : want[i] * 3.28084);
        ASSERT_EQ(grid.values[i], static_cast<std::int16_t>(feet)) << "post " << i << ", warped " << want[i];
      }
    }
    EXPECT_EQ(absent > 0, c.someAbsent) << absent;
    // At least one post must have a value, or a warp that left everything absent could pass
    // unnoticed.
    EXPECT_LT(absent, want.size());
    // The grid is the theater, one cell a post.
    ASSERT_EQ(import.coverage.records.size(), 1u);
    EXPECT_EQ(import.coverage.extent.west, kExtent.originLongitude);
    EXPECT_EQ(import.coverage.extent.north, kExtent.northLatitude);
    EXPECT_EQ(import.progress.events.front(), "begin Warping DEM Matrix - Posts: " + std::to_string(kPosts * kPosts));
  }
}

TEST(DemImport, RowsRunSouthToNorthAndColumnsWestToEast) {
  // A ramp rising northwards and, more slowly, eastwards: the grid's first row is the
  // lowest and each row rises from west to east.
  TempDir dir;
  DemDescription d;
  d.left = 122.9, d.top = 34.3, d.pixelWidth = d.pixelHeight = 0.001, d.width = 600, d.height = 600;
  // Neighbouring posts are several pixels apart, so they differ by several metres even eastwards
  // and stay distinct after truncation. The peak of 6599 m is about 21650 feet, below the int16
  // limit, so clamping cannot flatten the ramp.
  d.value = [](int x, int y) { return 10.0 * (600 - y) + x; };
  ASSERT_TRUE(WriteDem(d, dir / "ramp.tif"));
  Import import;
  ASSERT_EQ(import.Run(dir / "ramp.tif", Resampling::Near), ImportResult::Built);
  const ElevationGrid& g = import.grid;
  for (int y = 1; y < kPosts; ++y) ASSERT_GT(g.At(y, 0), g.At(y - 1, 0)) << y;
  for (int x = 1; x < kPosts; ++x) ASSERT_GT(g.At(0, x), g.At(0, x - 1)) << x;
}

TEST(DemImport, RefusalsNameTheFile) {
  TempDir dir;
  DemDescription elsewhere = FeetDem();
  // 70 pixels of 0.008 degrees span 0.56 degrees, which gives the box text its latitudes 49.44 to
  // 50 and longitudes 10 to 10.56.
  elsewhere.left = 10.0, elsewhere.top = 50.0;
  ASSERT_TRUE(WriteDem(elsewhere, dir / "elsewhere.tif"));
  DemDescription utmElsewhere = UtmDem();
  utmElsewhere.epsg = 32632;  // the same numbers in zone 32: central Europe
  ASSERT_TRUE(WriteDem(utmElsewhere, dir / "zone32.tif"));
  DemDescription nowhere = FeetDem();
  // Without a placement no bounds can be worked out, so this file opens but ends as a failed warp
  // instead of an outside one.
  nowhere.placed = false;
  ASSERT_TRUE(WriteDem(nowhere, dir / "nowhere.tif"));
  WriteBytes(dir / "notes.txt", std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'D', 'E', 'M', '\n'});
  struct Case {
    std::string file;
    std::string caption;
    std::vector<std::string> said;
  } cases[] = {
      {dir / "elsewhere.tif", "Overlay Map Mismatch",
       {"covers none of this theater's map", "latitude 49.440000 to 50.000000, longitude 10.000000 to 10.560000",
        "the theater latitude 33.843750"}},
      {dir / "zone32.tif", "Overlay Map Mismatch", {"covers none of this theater's map", "the theater latitude"}},
      {dir / "notes.txt", "Not DED file", {"is not a MG DED file."}},
      {dir / "nowhere.tif", "Error warping the map file",
       {"could not be warped onto the theater: ", std::string(texts::kDemNotPlaced)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Import import;
    EXPECT_EQ(import.Run(c.file), ImportResult::Refused);
    ASSERT_EQ(import.messages.shown.size(), 1u);
    EXPECT_EQ(import.messages.shown[0].caption, c.caption);
    const std::string& text = import.messages.shown[0].text;
    // Position 0 means that the box text begins with the path.
    EXPECT_EQ(text.find(c.file), 0u) << text;
    for (const std::string& part : c.said) EXPECT_NE(text.find(part), std::string::npos) << text;
    EXPECT_TRUE(import.grid.Empty());
  }
}

TEST(DemImport, AbortStopsTheWarp) {
  TempDir dir;
  ASSERT_TRUE(WriteDem(UtmDem(), dir / "dem.tif"));
  // Covers a cancel at the very first query and one after the warp has begun to report.
  for (long long queries : {0LL, 2LL}) {
    SCOPED_TRACE(queries);
    platform::RecordingMessages messages;
    testing_progress::CancelAfterProgress progress(queries);
    CoverageSet coverage;
    ElevationGrid grid;
    EXPECT_EQ(ImportDem(dir / "dem.tif", kExtent, 512, Resampling::Automatic, {messages, progress}, coverage, grid),
              ImportResult::Stopped);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(grid.Empty());
    // Stopped where it was: the warp asked a few times and never reported its end.
    EXPECT_LE(progress.Queries(), queries + 2);
    // 262144 is 512 x 512, the position a completed warp would report.
    for (const std::string& event : progress.record.events) EXPECT_NE(event, "pos 262144");
  }
}

}  // namespace
}  // namespace elevtool
