#include "elevtool/elevation_replace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "elevtool/testing/cancel_after_progress.h"
#include "platform/testing/recording.h"

namespace elevtool {
namespace {

LevelMatrix Flat(int posts, std::int16_t elevation, std::uint32_t texture = 1) {
  LevelMatrix m;
  EXPECT_TRUE(m.Allocate(posts, posts));
  for (std::size_t i = 0; i < m.Count(); ++i) m.Set(i, {texture, elevation, 3, 4, 5});
  return m;
}

ElevationGrid Grid(int rows, int columns, const std::function<std::int16_t(int, int)>& value) {
  ElevationGrid g = ElevationGrid::Zeroed(rows, columns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) g.At(r, c) = value(r, c);
  return g;
}

TheaterExtent Extent(float lat, float lon, float latExtent, float lonExtent) {
  return {lat, lon, lat + latExtent, lon + lonExtent, latExtent, lonExtent};
}

/// One record covering the theater, as a BMP or a saved file gives.
CoverageSet SingleCoverage(const TheaterExtent& e, float rows) { return CoverageSet::Single(e.Box(), rows, rows); }

bool Replace(LevelMatrix& m, const ElevationGrid& g, const CoverageSet& c, const TheaterExtent& e,
         std::uint32_t skip = 0, std::int32_t minElevation = -32768, bool update = false) {
  platform::NullProgress progress;
  ReplaceInputs in{&g, &c, e, skip, minElevation, update};
  return ReplaceElevations(m, in, progress);
}

TEST(ReplaceElevations, MetresBecomeTruncatedFeetWithinTheInt16Range) {
  EXPECT_EQ(MetresToFeet(100), 328);
  EXPECT_EQ(MetresToFeet(2), 6);
  EXPECT_EQ(MetresToFeet(-1), -3);  // towards zero
  EXPECT_EQ(MetresToFeet(20000), 32767);
  EXPECT_EQ(MetresToFeet(-20000), -32768);

  TheaterExtent e = Extent(36, 127, 1, 1);
  LevelMatrix m = Flat(16, 0);
  ASSERT_TRUE(Replace(m, Grid(16, 16, [](int, int) { return std::int16_t{100}; }), SingleCoverage(e, 16), e));
  for (std::size_t i = 0; i < m.Count(); ++i) ASSERT_EQ(m.Elevations()[i], 328);
  EXPECT_EQ(m.Get(7), (terrain::TerrainPost{1, 328, 3, 4, 5}));
}

TEST(ReplaceElevations, MinimumElevationAndSkippedTextureKeepTheirPosts) {
  TheaterExtent e = Extent(36, 127, 1, 1);
  ElevationGrid g = Grid(16, 16, [](int, int) { return std::int16_t{2}; });
  struct Case {
    std::int16_t elevation;
    std::uint32_t texture;
    std::int32_t minElevation;
    std::uint32_t skip;
    std::int16_t expected;
  } cases[] = {
      {50, 1, 10, 0, 6},     // at or above the minimum: takes the grid's value, even below it
      {10, 1, 10, 0, 6},
      {5, 1, 10, 0, 5},      // below the minimum: kept
      {50, 4096, 0, 4096, 50},  // the level's skip texture: kept
      {-40, 1, 65536 - 50, 0, 6},  // the minimum is compared as int16: 65486 is -50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elevation);
    LevelMatrix m = Flat(16, c.elevation, c.texture);
    ASSERT_TRUE(Replace(m, g, SingleCoverage(e, 16), e, c.skip, c.minElevation));
    EXPECT_EQ(m.Elevations()[m.Index(8, 8)], c.expected);
  }
}

// A raster DEM's grid: feet, one cell a post, with cells it has no value for.
TEST(ReplaceElevations, CellsMarkedAbsentLeaveTheirPostsAlone) {
  TheaterExtent e = Extent(36, 127, 1, 1);
  ElevationGrid g = Grid(16, 16, [](int r, int c) { return static_cast<std::int16_t>(100 * r + c); });
  g.absent.assign(g.values.size(), 0);
  for (int c = 0; c < 16; ++c) g.absent[static_cast<std::size_t>(3 * 16 + c)] = 1;  // row 3
  for (int r = 0; r < 16; ++r) g.absent[static_cast<std::size_t>(r * 16 + 5)] = 1;  // column 5
  LevelMatrix m = Flat(16, -7);
  ASSERT_TRUE(Replace(m, g, SingleCoverage(e, 16), e, 0, -32768, true));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const bool absent = y == 3 || x == 5;
      ASSERT_EQ(m.Elevations()[m.Index(x, y)], absent ? -7 : 100 * y + x) << x << ", " << y;
    }
}

TEST(ReplaceElevations, SingleOneDegreeCellIsAddressedByItsRealWidth) {
  // A DED of one cell: a 1200 x 1200 grid whose record says 1201 rows.
  TheaterExtent e = Extent(36, 127, 1, 1);
  ElevationGrid g = Grid(1200, 1200, [](int r, int c) { return static_cast<std::int16_t>(r + (c % 3)); });
  CoverageSet c = CoverageSet::Single(e.Box(), 1201, 1201);
  LevelMatrix m = Flat(1200, 0);
  ASSERT_TRUE(Replace(m, g, c, e));
  for (int y : {0, 1, 700, 1199})
    for (int x : {0, 5, 1199})
      EXPECT_EQ(m.Elevations()[m.Index(x, y)], MetresToFeet(y + x % 3)) << x << "," << y;
}

TEST(ReplaceElevations, TheaterInsideOneDegreeCellTakesItsShareOfTheGrid) {
  // A quarter-degree theater inside the one-degree cell 35N 124E: post (x, y) lies on
  // cell column 600 + x and row 300 + y of the 1200 x 1200 grid.
  TheaterExtent e = Extent(35.25f, 124.5f, 0.25f, 0.25f);
  ElevationGrid g = Grid(1200, 1200, [](int r, int c) { return static_cast<std::int16_t>(c + 2 * r); });
  CoverageSet c = CoverageSet::Single({35, 36, 124, 125}, 1201, 1201);
  LevelMatrix m = Flat(300, 0);
  ASSERT_TRUE(Replace(m, g, c, e));
  for (int y : {0, 1, 150, 299})
    for (int x : {0, 7, 299})
      EXPECT_EQ(m.Elevations()[m.Index(x, y)], MetresToFeet(600 + x + 2 * (300 + y))) << x << "," << y;
}

/// The averaging as written: every cell of the window tested one by one.
std::int16_t ReferenceValue(const ElevationGrid& g, const GridSampling& s, int x, int y) {
  long long c = std::min<long long>(static_cast<long long>(std::trunc(x * s.stepAcross + 0.5)), s.width - 1);
  long long r = std::min<long long>(static_cast<long long>(std::trunc(y * s.stepDown + 0.5)), s.height - 1);
  long long gc = s.offsetColumn + c, gr = s.offsetRow + r;
  long long v = 0;
  if (s.halfWindow <= 1) {
    v = gc < s.width && gr < s.height ? g.At(static_cast<int>(gr), static_cast<int>(gc)) : 0;
  } else {
    long long sum = 0, count = 0;
    for (long long m = 1 - s.halfWindow; m <= s.halfWindow - 1; ++m)
      for (long long k = 1 - s.halfWindow; k <= s.halfWindow - 1; ++k) {
        long long cx = gc + m, cy = gr + k;
        if (cx > 0 && cy > 0 && cx < s.width - 1 && cy < s.height - 1) {
          sum += g.At(static_cast<int>(cy), static_cast<int>(cx));
          ++count;
        }
      }
    v = count ? sum / count : 0;
  }
  return MetresToFeet(static_cast<int>(v));
}

TEST(ReplaceElevations, WindowAveragesEqualTheCellByCellAverage) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> value(-300, 2500);
  ElevationGrid dedGrid = Grid(2400, 3600, [&](int, int) { return static_cast<std::int16_t>(value(random)); });
  CoverageSet ded;
  for (int lat = 36; lat < 38; ++lat)
    for (int lon = 126; lon < 129; ++lon) {
      CoverageRecord r;
      r.south = static_cast<float>(lat), r.north = static_cast<float>(lat + 1);
      r.west = static_cast<float>(lon), r.east = static_cast<float>(lon + 1);
      r.rows = r.columns = 1201;
      ded.records.push_back(r);
    }
  ded.extent = {36, 38, 126, 129};
  ElevationGrid single = Grid(256, 256, [&](int, int) { return static_cast<std::int16_t>(value(random)); });

  struct Case {
    const char* name;
    const ElevationGrid* grid;
    bool dedCells;
    int posts;
    TheaterExtent extent;
  } cases[] = {
      {"single, t = 1", &single, false, 256, Extent(36, 127, 1, 1)},
      {"single, t = 2", &single, false, 128, Extent(36, 127, 1, 1)},
      {"single, t = 3 (5 x 5 window)", &single, false, 85, Extent(36, 127, 1, 1)},
      {"single, t = 16", &single, false, 16, Extent(36, 127, 1, 1)},
      {"DED cells with offsets, fine level", &dedGrid, true, 1024, Extent(36.3f, 126.5f, 0.8f, 1.1f)},
      {"DED cells with offsets, t about 2.6", &dedGrid, true, 512, Extent(36.3f, 126.5f, 0.8f, 1.1f)},
      {"DED cells, t about 40", &dedGrid, true, 32, Extent(36.2f, 126.1f, 1.5f, 1.1f)},
      {"theater beyond the DED's east edge", &dedGrid, true, 64, Extent(37.0f, 128.5f, 0.9f, 0.9f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CoverageSet coverage = c.dedCells ? ded : SingleCoverage(c.extent, static_cast<float>(c.grid->rows));
    GridSampling s = PlanSampling(*c.grid, coverage, c.extent, c.posts, c.posts);
    LevelMatrix m = Flat(c.posts, 0);
    ASSERT_TRUE(Replace(m, *c.grid, coverage, c.extent));
    for (int y = 0; y < c.posts; ++y)
      for (int x = 0; x < c.posts; ++x)
        ASSERT_EQ(m.Elevations()[m.Index(x, y)], ReferenceValue(*c.grid, s, x, y)) << x << "," << y;
  }
}

TEST(ReplaceElevations, FiveByFiveWindowNeverCountsTheGridsBorderCells) {
  // t = 3: the window spans 5 x 5 cells; border cells hold 1000, the inside 10.
  TheaterExtent e = Extent(36, 127, 1, 1);
  ElevationGrid g = Grid(48, 48, [](int r, int c) {
    return static_cast<std::int16_t>(r == 0 || c == 0 || r == 47 || c == 47 ? 1000 : 10);
  });
  LevelMatrix m = Flat(16, 0);
  GridSampling s = PlanSampling(g, SingleCoverage(e, 48), e, 16, 16);
  EXPECT_EQ(s.halfWindow, 3);
  ASSERT_TRUE(Replace(m, g, SingleCoverage(e, 48), e));
  for (std::size_t i = 0; i < m.Count(); ++i) ASSERT_EQ(m.Elevations()[i], MetresToFeet(10));
}

TEST(ReplaceElevations, AveragesTruncateTowardsZeroAndFeetGridsAreTakenAsTheyAre) {
  TheaterExtent e = Extent(36, 127, 1, 1);
  // Even columns -1, odd -2, t = 2: a window centred on an even column sums -5 per row
  // (-15 / 9 = -1.67 gives -1); the first post column sees only column 1 (-2).
  ElevationGrid g = Grid(32, 32, [](int, int c) { return static_cast<std::int16_t>(c % 2 == 0 ? -1 : -2); });
  LevelMatrix m = Flat(16, 0);
  ASSERT_TRUE(Replace(m, g, SingleCoverage(e, 32), e, 0, -32768, /*update=*/true));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(m.Elevations()[m.Index(x, y)], x == 0 ? -2 : -1) << x << "," << y;
}

TEST(ReplaceElevations, ReportsEveryHundredthRowAndStops) {
  TheaterExtent e = Extent(36, 127, 1, 1);
  ElevationGrid g = Grid(256, 256, [](int, int) { return std::int16_t{1}; });
  CoverageSet c = SingleCoverage(e, 256);
  LevelMatrix m = Flat(256, 0);
  platform::RecordingProgress progress;
  ReplaceInputs in{&g, &c, e, 0, -32768, false};
  ASSERT_TRUE(ReplaceElevations(m, in, progress));
  EXPECT_EQ(progress.events, (std::vector<std::string>{"text counter 256", "pos 256", "text counter 25856",
                                                        "pos 25856", "text counter 51456", "pos 51456"}));
  LevelMatrix other = Flat(256, 9);
  testing_progress::CancelAfterProgress cancelled(0);
  EXPECT_FALSE(ReplaceElevations(other, in, cancelled));
  EXPECT_EQ(other.Elevations()[0], 9);
  EXPECT_TRUE(cancelled.record.events.empty());
}

TEST(ReplaceElevations, ACancelWhileThePassRunsLeavesTheLaterGroupsOfRows) {
  // 256 rows in groups ending on rows 0, 100, 200 and 255: asked once a row and after each.
  TheaterExtent e = Extent(36, 127, 1, 1);
  ElevationGrid g = Grid(256, 256, [](int, int) { return std::int16_t{1}; });
  CoverageSet c = SingleCoverage(e, 256);
  ReplaceInputs in{&g, &c, e, 0, -32768, false};
  LevelMatrix whole = Flat(256, 0);
  testing_progress::CancelAfterProgress never;
  ASSERT_TRUE(ReplaceElevations(whole, in, never));
  EXPECT_EQ(never.Queries(), 256 + 4);  // not once a post

  // Cancelled within the second group (rows 1 to 100): row 0 was replaced, rows past 100
  // never started.
  LevelMatrix m = Flat(256, 9);
  testing_progress::CancelAfterProgress progress(2 + 10);
  EXPECT_FALSE(ReplaceElevations(m, in, progress));
  EXPECT_EQ(m.Elevations()[m.Index(5, 0)], 3);  // trunc(1 x 3.28084)
  EXPECT_EQ(m.Elevations()[m.Index(5, 101)], 9);
  EXPECT_EQ(m.Elevations()[m.Index(5, 255)], 9);
  EXPECT_EQ(progress.record.events, (std::vector<std::string>{"text counter 256", "pos 256"}));
}

}  // namespace
}  // namespace elevtool
