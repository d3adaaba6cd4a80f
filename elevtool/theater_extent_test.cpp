/*
 * Checks the computed and the fixed Korea extents against exact float32 values.
 */
#include "elevtool/theater_extent.h"

#include <gtest/gtest.h>

namespace elevtool {
namespace {

// The comparisons are exact, so changing the order or precision of the arithmetic can fail a case
// even if the result stays close. Zero feet must leave both corners at the origin.
TEST(TheaterExtent, FromFeetAndOriginInSinglePrecision) {
  // Expected values worked out apart from the code, each rounded to float32 as it goes.
  const struct {
    float feet, latitude, longitude;
    float width, latitudeExtent, longitudeExtent, north, east;
  } cases[] = {
      {1000, 33.84375f, 123, 1248460.88f, 11.2525587f, 13.5025492f, 45.0963097f, 136.502548f},
      {250.5f, 60.5f, -10.25f, 312739.438f, 2.81876588f, 5.70499611f, 63.3187675f, -4.54500389f},
      {0, 10, 20, 0, 0, 0, 10, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feet);
    EXPECT_EQ(TheaterWidthMetres(c.feet), c.width);
    TheaterExtent e = ComputeTheaterExtent(c.feet, c.latitude, c.longitude);
    EXPECT_EQ(e.originLatitude, c.latitude);
    EXPECT_EQ(e.originLongitude, c.longitude);
    EXPECT_EQ(e.latitudeExtent, c.latitudeExtent);
    EXPECT_EQ(e.longitudeExtent, c.longitudeExtent);
    EXPECT_EQ(e.northLatitude, c.north);
    EXPECT_EQ(e.eastLongitude, c.east);
  }
}

TEST(TheaterExtent, KoreaIsNineByTenDegreesFromItsCorner) {
  TheaterExtent e = KoreaTheaterExtent(33.84375f, 123);
  EXPECT_EQ(e.latitudeExtent, 9);
  EXPECT_EQ(e.longitudeExtent, 10);
  EXPECT_EQ(e.northLatitude, 42.84375f);
  EXPECT_EQ(e.eastLongitude, 133);
  GeoRect box = e.Box();
  EXPECT_EQ(box.south, 33.84375f);
  EXPECT_EQ(box.west, 123);
}

}  // namespace
}  // namespace elevtool
