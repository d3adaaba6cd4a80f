#include "elevtool/post_geometry.h"

#include <gtest/gtest.h>

namespace elevtool {
namespace {

// A 2 x 1 degree theater of 4 posts a side: posts half a degree and a quarter apart, the
// cells centred on them, so the raster starts half a step west and south of post (0, 0)
// and its top row is the cells of the northern posts.
TEST(PostGeometry, CellsAreCentredOnThePosts) {
  TheaterExtent extent;
  extent.originLongitude = 120;
  extent.originLatitude = 30;
  extent.longitudeExtent = 2;
  extent.latitudeExtent = 1;
  const PostGeometry g = PostGeometryOf(extent, 4);
  EXPECT_DOUBLE_EQ(g.dLon, 0.5);
  EXPECT_DOUBLE_EQ(g.dLat, 0.25);
  const std::array<double, 4> bounds = PostCellBounds(g);
  EXPECT_DOUBLE_EQ(bounds[0], 119.75);
  EXPECT_DOUBLE_EQ(bounds[1], 29.875);
  EXPECT_DOUBLE_EQ(bounds[2], 121.75);
  EXPECT_DOUBLE_EQ(bounds[3], 30.875);
  const std::array<double, 6> transform = PostGeoTransform(g);
  EXPECT_EQ(transform, (std::array<double, 6>{119.75, 0.5, 0.0, 30.875, 0.0, -0.25}));
  // Post (3, 3), the north-east one, is the centre of the raster's top-right cell.
  EXPECT_DOUBLE_EQ(transform[0] + 3.5 * transform[1], g.west + 3 * g.dLon);
  EXPECT_DOUBLE_EQ(transform[3] + 0.5 * transform[5], g.south + 3 * g.dLat);
}

TEST(PostGeometry, ALevelWithoutPostsHasNoSpacing) {
  const PostGeometry g = PostGeometryOf(TheaterExtent{}, 0);
  EXPECT_EQ(g.dLon, 0);
  EXPECT_EQ(g.dLat, 0);
}

}  // namespace
}  // namespace elevtool
