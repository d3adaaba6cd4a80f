/*
 * Checks the import helpers that need no GDAL, using tables of inputs and expected results: the
 * choice of method, the unit names and the conversion to feet. Pixel sizes are given as multiples
 * of the level's own post spacing, which keeps each case on its side of the threshold whatever the
 * geometry yields.
 */
#include "elevtool/dem_import.h"

#include <gtest/gtest.h>

namespace elevtool {
namespace {

/// A theater of about 0.4 x 0.34 degrees at the default origin, and a level of 64 posts.
const TheaterExtent kExtent = ComputeTheaterExtent(30.0f, 33.84375f, 123.0f);
constexpr std::int32_t kPosts = 64;

TEST(DemImport, ChoicesAndConversions) {
  const PostGeometry posts = PostGeometryOf(kExtent, kPosts);
  // The last two rows request the opposite of what Automatic would pick, to show that an explicit
  // request wins.
  struct Method {
    Resampling requested;
    double pixelLon, pixelLat;
    Resampling chosen;
  } methods[] = {
      {Resampling::Automatic, posts.dLon / 2, posts.dLat / 2, Resampling::Average},
      {Resampling::Automatic, posts.dLon * 2, posts.dLat * 2, Resampling::Bilinear},
      {Resampling::Automatic, posts.dLon / 2, posts.dLat * 2, Resampling::Bilinear},
      {Resampling::Automatic, posts.dLon, posts.dLat, Resampling::Bilinear},
      {Resampling::Near, posts.dLon / 2, posts.dLat / 2, Resampling::Near},
      {Resampling::Average, posts.dLon * 2, posts.dLat * 2, Resampling::Average},
  };
  for (const Method& m : methods)
    EXPECT_EQ(ChooseResampling(m.requested, m.pixelLon, m.pixelLat, posts), m.chosen) << m.pixelLon;

  for (const char* unit : {"ft", "FT", "foot", "Foot", "US survey foot"}) EXPECT_TRUE(UnitIsFeet(unit)) << unit;
  for (const char* unit : {"", "m", "metre", "feet per second", "ftx", "f"}) EXPECT_FALSE(UnitIsFeet(unit)) << unit;

  // 0.99 m is 3.248 feet and gives 3; -0.9 feet gives 0, since truncation goes toward zero.
  struct Value {
    double value;
    bool inFeet;
    std::int16_t feet;
  } values[] = {
      {100.0, false, 328},   {0.99, false, 3},        {-1.5, false, -4},      {9000.5, false, 29529},
      {10000.0, false, 32767}, {-10000.0, false, -32768}, {1234.9, true, 1234}, {-0.9, true, 0},
      {40000.0, true, 32767},
  };
  for (const Value& v : values) EXPECT_EQ(DemValueToFeet(v.value, v.inFeet), v.feet) << v.value;
}

}  // namespace
}  // namespace elevtool
