#include "scope/render_image.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace scope {
namespace {

Grid<float> GridOf(int side, const std::function<float(int, int)>& height) {
  Grid<float> grid;
  grid.width = grid.height = side;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) grid.values.push_back(height(x, y));
  return grid;
}

struct ShadeCase {
  const char* name;
  float dx, dy;  // rise per value eastward and southward (down the image)
  int grey;      // the interior pixels
};

// The sun stands in the north-west, 45 degrees up: slopes facing it are bright, those
// facing away dark, level ground 255 cos 45.
TEST(Hillshade, ShadesEachSlopeByItsFacing) {
  const ShadeCase cases[] = {
      {"level", 0, 0, 180},          {"rising east, facing west", 1, 0, 218},
      {"rising west, facing east", -1, 0, 37}, {"rising south, facing north", 0, 1, 218},
      {"rising north, facing south", 0, -1, 37}, {"facing north-west", 1, 1, 251},
      {"facing south-east", -1, -1, 0},
  };
  for (const ShadeCase& c : cases) {
    const RenderImage image = Hillshade(GridOf(5, [&](int x, int y) { return c.dx * static_cast<float>(x) + c.dy * static_cast<float>(y); }), 1.0);
    ASSERT_EQ(image.bands, 1);
    for (int y = 1; y < 4; ++y)
      for (int x = 1; x < 4; ++x) EXPECT_EQ(image.At(0, x, y), c.grey) << c.name << " at " << x << "," << y;
  }
}

TEST(Hillshade, TheSpacingScalesTheSlope) {
  // A rise of 10 per value over a spacing of 10 is the slope of 1 per 1.
  const RenderImage image = Hillshade(GridOf(4, [](int x, int) { return 10.0f * static_cast<float>(x); }), 10.0);
  EXPECT_EQ(image.At(0, 1, 1), 218);
  const RenderImage steep = Hillshade(GridOf(4, [](int x, int) { return 10.0f * static_cast<float>(x); }), 1.0);
  EXPECT_LT(steep.At(0, 1, 1), 218);  // nearly vertical: the sun meets it at a slant
}

TEST(Hillshade, EdgesRepeatTheirOwnValuesOutward) {
  const RenderImage image = Hillshade(GridOf(3, [](int x, int) { return 2.0f * static_cast<float>(x); }), 1.0);
  // Inside, the gradient is 2; on the west and east edges half the difference is missing,
  // and the northern and southern rows shade as the inside.
  EXPECT_EQ(image.At(0, 1, 1), 195);
  EXPECT_EQ(image.At(0, 1, 0), 195);
  EXPECT_EQ(image.At(0, 1, 2), 195);
  EXPECT_EQ(image.At(0, 0, 1), image.At(0, 2, 1));
  EXPECT_EQ(image.At(0, 0, 1), 218);  // the gradient of 1 the one-sided difference gives
  const RenderImage single = Hillshade(GridOf(1, [](int, int) { return 7.0f; }), 1.0);
  EXPECT_EQ(single.At(0, 0, 0), 180);
}

TEST(ScaledSide, TheLastPixelTakesWhatIsLeft) {
  const struct {
    int posts, scale, side;
  } cases[] = {{256, 1, 256}, {256, 2, 128}, {256, 3, 86}, {256, 256, 1}, {256, 1000, 1}, {0, 4, 0}, {17, 16, 2}};
  for (const auto& c : cases) EXPECT_EQ(ScaledSide(c.posts, c.scale), c.side) << c.posts << " / " << c.scale;
}

TEST(MeanElevations, AveragesEachSquareAndThePartialOnesAtTheEdge) {
  // 3 x 3 posts, scale 2: squares of 4, 2, 2 and 1 posts.
  const std::vector<std::int16_t> feet = {1, 3, 10, 5, 7, 20, -4, 100, 30};
  const Grid<float> grid = MeanElevations(feet, 3, 2);
  ASSERT_EQ(grid.width, 2);
  EXPECT_FLOAT_EQ(grid.At(0, 0), 4.0f);
  EXPECT_FLOAT_EQ(grid.At(1, 0), 15.0f);
  EXPECT_FLOAT_EQ(grid.At(0, 1), 48.0f);
  EXPECT_FLOAT_EQ(grid.At(1, 1), 30.0f);
}

TEST(SampledPosts, TakesTheNorthWestPostOfEachSquare) {
  const std::vector<std::uint32_t> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  const Grid<std::uint32_t> grid = SampledPosts(ids, 3, 2);
  ASSERT_EQ(grid.width, 2);
  EXPECT_EQ(grid.values, (std::vector<std::uint32_t>{1, 3, 7, 9}));
}

TEST(ElevationColours, SeaIsBlueAndTheRampRunsFromTheMinimumToTheMaximum) {
  Grid<float> grid;
  grid.width = 4;
  grid.height = 1;
  grid.values = {0, -5, 100, 1100};
  const RenderImage image = ElevationColours(grid, 100, 1100);
  ASSERT_EQ(image.bands, 3);
  for (int x = 0; x < 2; ++x)
    for (int b = 0; b < 3; ++b) EXPECT_EQ(image.At(b, x, 0), kSeaColour[b]) << x;
  EXPECT_EQ(image.At(0, 2, 0), 56);  // the lowest land: green
  EXPECT_EQ(image.At(1, 2, 0), 128);
  EXPECT_EQ(image.At(0, 3, 0), 250);  // the highest: white
  EXPECT_EQ(image.At(2, 3, 0), 250);
  // A level of one height draws the ramp's start, not a division by zero.
  grid.values = {50, 50, 50, 50};
  const RenderImage flat = ElevationColours(grid, 50, 50);
  EXPECT_EQ(flat.At(0, 0, 0), 56);
}

TEST(TextureColour, IsTheSameForAnIdAndDiffersBetweenNeighbours) {
  std::set<std::uint32_t> colours;
  for (std::uint32_t id : {0u, 1u, 2u, 3u, 16u, 17u, 4096u, 4097u, 8192u, 65535u}) {
    std::uint8_t a[3], b[3];
    TextureColour(id, a);
    TextureColour(id, b);
    EXPECT_TRUE(a[0] == b[0] && a[1] == b[1] && a[2] == b[2]);
    colours.insert(static_cast<std::uint32_t>(a[0] | a[1] << 8 | a[2] << 16));
  }
  EXPECT_EQ(colours.size(), 10u);
}

TEST(NormalColours, RedIsTheHeadingGreenTheTilt) {
  Grid<std::uint16_t> grid;
  grid.width = 2;
  grid.height = 1;
  grid.values = {static_cast<std::uint16_t>(63 | 255 << 8), static_cast<std::uint16_t>(200 | 7 << 8)};
  const RenderImage image = NormalColours(grid);
  EXPECT_EQ(image.At(0, 0, 0), 63);
  EXPECT_EQ(image.At(1, 0, 0), 255);
  EXPECT_EQ(image.At(2, 0, 0), 0);
  EXPECT_EQ(image.At(0, 1, 0), 200);
  EXPECT_EQ(image.At(1, 1, 0), 7);
}

}  // namespace
}  // namespace scope
