/*
 * Checks the normal bytes at three levels: fixed slopes with known results, a wide sweep against a
 * second formula written out here, and whole passes over small and large matrices. The pass tests
 * build a level with Matrix, run RecalculateNormals and compare its bytes with PostNormal called
 * directly, so they depend on the PostNormal tests holding. The last two cover the order of
 * progress reports and how soon a cancel takes effect.
 */
#include "elevtool/normals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "elevtool/testing/cancel_after_progress.h"
#include "platform/testing/recording.h"

namespace elevtool {
namespace {

// Builds a square level whose texture and colour depend on x and y, so a field written to the
// wrong post shows up. Heading 1 and tilt 2 differ from the bytes of level ground (63, and 0 or
// 255), which makes posts the pass never reached recognisable.
LevelMatrix Matrix(int posts, const std::function<std::int16_t(int, int)>& elevation) {
  LevelMatrix m;
  EXPECT_TRUE(m.Allocate(posts, posts));
  for (int y = 0; y < posts; ++y)
    for (int x = 0; x < posts; ++x) {
      std::size_t i = m.Index(x, y);
      m.Set(i, {static_cast<std::uint32_t>(x * 31 + y), elevation(x, y), static_cast<std::uint8_t>(x ^ y), 1, 2});
    }
  return m;
}

// The heading is the angle of (a, b) over a full turn in 256 steps: a > 0 alone gives 0, b > 0
// alone 63, a < 0 alone 127, b < 0 alone 191. Equal positive differences fall halfway between the
// first two, at 31.
TEST(PostNormal, KnownSlopesInBothTiltEncodings) {
  struct Case {
    int posts, a, b;
    bool later;
    int heading, tilt;
  } cases[] = {
      {256, 0, 0, true, 63, 255},    {256, 0, 0, false, 63, 0},
      {256, 100, 0, true, 0, 254},   {256, 0, 100, true, 63, 254},
      {256, -100, 0, true, 127, 254}, {256, 0, -100, true, 191, 254},
      {256, 1000, 1000, true, 31, 239},
      {1024, 1000, 0, true, 0, 211},  // the same step is flatter on a finer level
      {1024, 1000, 0, false, 0, 11},
      {1024, 0, -65535, false, 191, 61},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.posts << " " << c.a << " " << c.b << " " << c.later);
    NormalBytes n = PostNormal(c.a, c.b, NormalVerticalTerm(c.posts), c.later);
    EXPECT_EQ(n.heading, c.heading);
    EXPECT_EQ(n.tilt, c.tilt);
  }
}

// The elevation tool's own formula before it encoded through terrain, kept word for word
// as the reference the shared encoding must match byte for byte.
NormalBytes FormerPostNormal(int a, int b, double s, bool laterEdition) {
  constexpr double kHeadingFactor = 40.74207388209429;  // 255.99 / (2 pi)
  constexpr double kTwoOverPi = 0.6366197723675814;
  auto toByte = [](double value, double top) -> std::uint8_t {
    // Written as a negated comparison so that NaN also ends up as 0 instead of reaching the
    // integer cast, where it would be undefined.
    if (!(value > 0)) return 0;
    return static_cast<std::uint8_t>(std::min(std::floor(value), top));
  };
  double da = a, db = b;
  // With a and b both 0, only a non-zero s keeps this root from being zero.
  double k = 1.0 / std::sqrt(da * da + db * db + s * s);
  double nx = da * k, ny = db * k, nz = s * k;
  double phi;
  // When nx is close to zero the angle is set by the sign of ny alone. Level ground has ny = 0 and
  // so takes pi / 2: 1.5708 * 40.742 is 63.997, heading 63.
  if (std::fabs(nx) >= 1e-6)
    phi = std::atan2(ny, nx);
  else
    phi = ny >= 0 ? std::numbers::pi * 0.5 : std::numbers::pi * 1.5;
  // atan2 answers from -pi to pi, while the byte needs 0 to 2 pi. For a = 100, b = -100 the angle
  // -pi / 4 becomes 7 pi / 4, heading 223.
  if (phi < 0) phi += 2 * std::numbers::pi;
  NormalBytes out;
  out.heading = toByte(phi * kHeadingFactor, 255);
  double thetaV = std::atan2(std::sqrt(nx * nx + ny * ny), nz);
  double scale = laterEdition ? 255.99 : 63.99;
  double q = thetaV * scale * kTwoOverPi;
  if (q < 0) q = 0;
  // The two encodings run in opposite directions: the 256-step tilt falls from 255 at level
  // ground, the 64-step tilt rises from 0. A slope of 45 degrees gives 127 in the first and 31 in
  // the second.
  out.tilt = laterEdition ? toByte(255.99 - q, 255) : toByte(q, 63);
  return out;
}

TEST(PostNormal, GivesTheFormerFormulasBytesOverABroadSweep) {
  // Every small difference on levels from one block to the finest, in both tilt
  // encodings, then the extremes of the 16-bit differences against a spread of the other.
  const int sides[] = {16, 64, 256, 1024, 2048, 4096, 8192, 32768};
  const int extremes[] = {-65535, -65534, -40000, -32768, -32767, -10000, -1001, 1001, 10000, 32767, 32768,
                          40000, 65534, 65535};
  for (bool later : {true, false})
    for (int side : sides) {
      const double s = NormalVerticalTerm(side);
      // This range takes in every pair the per-level table of RecalculateNormals can hold, since
      // that reaches 255 either way.
      for (int a = -300; a <= 300; ++a)
        for (int b = -300; b <= 300; ++b)
          ASSERT_EQ(PostNormal(a, b, s, later), FormerPostNormal(a, b, s, later)) << a << " " << b << " " << side;
      for (int a : extremes)
        for (int b = -65535; b <= 65535; b += 97) {
          ASSERT_EQ(PostNormal(a, b, s, later), FormerPostNormal(a, b, s, later)) << a << " " << b << " " << side;
          // The swapped order is a case of its own, because exchanging a and b changes the
          // heading.
          ASSERT_EQ(PostNormal(b, a, s, later), FormerPostNormal(b, a, s, later)) << b << " " << a << " " << side;
        }
    }
}

TEST(RecalculateNormals, BorderPostsGetLevelGroundAndOtherFieldsStay) {
  for (bool later : {true, false}) {
    LevelMatrix m = Matrix(48, [](int x, int y) { return static_cast<std::int16_t>(x * x * 3 + y * 50); });
    platform::NullProgress progress;
    ASSERT_TRUE(RecalculateNormals(m, later, progress));
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        auto post = m.Get(m.Index(x, y));
        EXPECT_EQ(post.textureId, static_cast<std::uint32_t>(x * 31 + y));
        EXPECT_EQ(post.elevation, x * x * 3 + y * 50);
        EXPECT_EQ(post.colour, x ^ y);
        if (x == 0 || y == 0 || x == 47 || y == 47) {
          EXPECT_EQ(post.normalHeading, 63);
          EXPECT_EQ(post.normalTilt, later ? 255 : 0);
        } else {
          // The expected differences follow from the elevation formula: 50 (y - 1) - 50 (y + 1) =
          // -100, and 3 (x - 1)^2 - 3 (x + 1)^2 = -12x.
          NormalBytes n = PostNormal(-100, -12 * x, NormalVerticalTerm(48), later);
          EXPECT_EQ(post.normalHeading, n.heading) << x << "," << y;
          EXPECT_EQ(post.normalTilt, n.tilt) << x << "," << y;
        }
      }
  }
}

TEST(RecalculateNormals, NeighboursAreReadAsUnsignedSixteenBitValues) {
  // -1 (65535 unsigned) south of row 4, 1 from there: post (3, 3) sees a = 65534, not -2.
  LevelMatrix m = Matrix(8, [](int, int y) { return static_cast<std::int16_t>(y < 4 ? -1 : 1); });
  platform::NullProgress progress;
  ASSERT_TRUE(RecalculateNormals(m, false, progress));
  NormalBytes steep = PostNormal(65534, 0, NormalVerticalTerm(8), false);
  EXPECT_EQ(m.Headings()[m.Index(3, 3)], steep.heading);
  EXPECT_EQ(m.Tilts()[m.Index(3, 3)], steep.tilt);
  // Without this the test would prove little: if both readings gave the same bytes, a signed read
  // would pass too.
  EXPECT_NE(steep, PostNormal(-2, 0, NormalVerticalTerm(8), false));
}

TEST(RecalculateNormals, LargeLevelMatchesPostByPostComputation) {
  // Big enough for the per-level table, with steps inside and beyond its reach.
  const int posts = 1536;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> small(-150, 150), large(-20000, 20000);
  LevelMatrix m = Matrix(posts, [&](int x, int) {
    // Read as unsigned, small values of the same sign lie at most 150 apart and use the table,
    // while a negative next to a non-negative one differs by more than 65000 and is computed
    // directly.
    return static_cast<std::int16_t>(x % 97 == 0 ? large(random) : small(random));
  });
  std::vector<std::int16_t> e(m.Elevations(), m.Elevations() + m.Count());
  platform::NullProgress progress;
  ASSERT_TRUE(RecalculateNormals(m, true, progress));
  const double s = NormalVerticalTerm(posts);
  auto at = [&](int x, int y) { return static_cast<int>(static_cast<std::uint16_t>(e[m.Index(x, y)])); };
  for (int y = 1; y < posts - 1; ++y)
    for (int x = 1; x < posts - 1; ++x) {
      NormalBytes n = PostNormal(at(x, y - 1) - at(x, y + 1), at(x - 1, y) - at(x + 1, y), s, true);
      std::size_t i = m.Index(x, y);
      ASSERT_EQ(m.Headings()[i], n.heading) << x << "," << y;
      ASSERT_EQ(m.Tilts()[i], n.tilt) << x << "," << y;
    }
}

TEST(RecalculateNormals, ReportsEveryTenthColumnAndStops) {
  LevelMatrix m = Matrix(32, [](int, int) { return std::int16_t{5}; });
  platform::RecordingProgress progress;
  ASSERT_TRUE(RecalculateNormals(m, false, progress));
  std::vector<std::string> expected;
  // Column 30 is the last multiple of ten below 32, so the final position is 31 * 32 = 992, not
  // the full 1024.
  for (int x : {0, 10, 20, 30})
    for (std::string e : {"text counter ", "pos "}) expected.push_back(e + std::to_string((x + 1) * 32));
  EXPECT_EQ(progress.events, expected);

  testing_progress::CancelAfterProgress cancelled(0);
  // The pass above wrote 63 here, as the level is flat; 200 is a value a second pass would
  // overwrite.
  m.Headings()[m.Index(5, 5)] = 200;
  EXPECT_FALSE(RecalculateNormals(m, false, cancelled));
  EXPECT_EQ(m.Headings()[m.Index(5, 5)], 200);
  EXPECT_TRUE(cancelled.record.events.empty());
}

TEST(RecalculateNormals, ACancelWhileThePassRunsIsSeenWithinARowAndItsBand) {
  // 256 rows in 64 bands of 4: the cancel is asked once a row and once after each band.
  const int posts = 256;
  LevelMatrix m = Matrix(posts, [](int x, int y) { return static_cast<std::int16_t>(x * 7 + y); });
  testing_progress::CancelAfterProgress whole;
  ASSERT_TRUE(RecalculateNormals(m, false, whole));
  EXPECT_EQ(whole.Queries(), posts + 64);  // not once a post

  for (long long after : {0LL, 1LL, 5LL, 40LL}) {
    SCOPED_TRACE(after);
    LevelMatrix fresh = Matrix(posts, [](int x, int y) { return static_cast<std::int16_t>(x * 7 + y); });
    testing_progress::CancelAfterProgress progress(after);
    EXPECT_FALSE(RecalculateNormals(fresh, false, progress));
    // The band that saw it is the last: the rows of later bands are never started.
    EXPECT_LE(progress.Queries(), after + 5);
    // Row 254 belongs to the last band (rows 252 to 255), so its heading is still the 1 that
    // Matrix stored.
    EXPECT_EQ(fresh.Headings()[fresh.Index(7, posts - 2)], 1);
  }
}

}  // namespace
}  // namespace elevtool
