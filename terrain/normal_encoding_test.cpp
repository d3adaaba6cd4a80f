#include "terrain/normal_encoding.h"

#include <gtest/gtest.h>

#include <cmath>

namespace terrain {

TEST(NormalEncoding, LevelGround) {
  EXPECT_EQ(EncodeHeading(0, 0), 63);
  EXPECT_EQ(EncodeTilt256(1.0), 255);
  EXPECT_EQ(EncodeTilt64(0, 0, 1.0), 0);
}

TEST(NormalEncoding, HeadingQuadrantsAndTinyX) {
  struct Case {
    double nx, ny;
    int heading;
  } cases[] = {
      {1, 0, 0},        // phi 0
      {0, 1, 63},       // |nx| < 1e-6, ny >= 0: pi/2
      {-1, 0, 127},     // phi pi
      {0, -1, 191},     // 3 pi / 2
      {1e-7, -1, 191},  // tiny nx counts as zero
      {1, -1e-9, 255},  // just below zero wraps to just below 2 pi
  };
  for (const Case& c : cases) EXPECT_EQ(EncodeHeading(c.nx, c.ny), c.heading) << c.nx << "," << c.ny;
}

TEST(NormalEncoding, TiltEncodingsOfASlope) {
  // 45 degrees: 127 of 256 steps, 31 of 64 steps.
  double s = std::sqrt(0.5);
  EXPECT_EQ(EncodeTilt256(s), 127);
  EXPECT_EQ(EncodeTilt64(s, 0, s), 31);
  EXPECT_EQ(EncodeTilt256(-0.5), 0);  // negative products store as 0
}

}  // namespace terrain
