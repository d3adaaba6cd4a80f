/*
 * Builds the heights of a generated landscape from hashed noise and derives terrain posts for the
 * different levels from them. The constructor fills one level-2 grid; the other methods only read
 * it, so posts can be asked for in any order. Elevation interpolates or skips through that grid,
 * while texture and colour come from a single level-2 post chosen by SourcePost. Post and Block
 * give the same result for the same post, so a change to one must be made in the other.
 */
#include "tools/fixture_relief.h"

#include <algorithm>
#include <cmath>

#include "terrain/normal_encoding.h"
#include "tools/fixture_textures.h"

namespace fixtures {

namespace {

// A well-mixed 32-bit hash of three values; all of the relief's randomness comes from it,
// so equal seeds give equal theaters on every machine.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  // Each input gets its own odd multiplier, so swapping two inputs changes the result. The shifts
  // bring high bits down because only the low 32 are returned. Changing a constant changes every
  // generated theater.
  std::uint64_t h = a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59Bull) * 0xC2B2AE3D27D4EB4Full ^
                    (c + 0x85157AF5ull) * 0x165667B19E3779F9ull;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return static_cast<std::uint32_t>(h);
}

std::uint32_t U(int v) { return static_cast<std::uint32_t>(v); }

// The slope is 0 at t = 0 and t = 1, so neighbouring noise cells join without a crease; 0.25 gives
// 0.15625 and 0.5 stays 0.5.
double SmoothStep(double t) { return t * t * (3.0 - 2.0 * t); }

// Elevation bands of the ground kinds above the coast, in feet.
constexpr int kCoastTop = 40;
// Each top belongs to the next band: 899 is farm, 900 is forest.
constexpr int kFarmTop = 900;
constexpr int kForestTop = 2400;
constexpr int kHillTop = 4200;
constexpr int kRockTop = 6000;
// The height where `land` is 1 in the constructor, not a cap; land above 1 rises higher.
constexpr double kPeakFeet = 9500.0;

// Fractal value noise over the whole level-2 grid, roughly within [-1, 1]: octaves from a
// cell of half the theater (at most 512 posts) down to 2 posts, each half the last.
std::vector<double> FractalNoise(int posts, std::uint32_t seed) {
  std::vector<double> sum(static_cast<std::size_t>(posts) * posts, 0.0);
  // A grid of 32 posts starts at cell 32 and runs five octaves: 32, 16, 8, 4, 2.
  int cell = std::clamp(posts / 2, 32, 512);
  double amplitude = 1.0;
  double total = 0.0;
  for (int octave = 0; cell >= 2; ++octave, cell /= 2, amplitude *= 0.5) {
    // x / cell can reach posts / cell, and the interpolation also reads the point after it, hence
    // the 2 extra.
    int lattice = posts / cell + 2;
    std::vector<double> values(static_cast<std::size_t>(lattice) * lattice);
    // The low 24 bits of the hash are scaled to about -1 to 1. The octave goes into the seed so
    // that the octaves do not repeat one pattern.
    for (int j = 0; j < lattice; ++j)
      for (int i = 0; i < lattice; ++i)
        values[static_cast<std::size_t>(j) * lattice + i] =
            (Mix(U(i), U(j), seed * 131u + U(octave)) & 0xFFFFFF) / double(0x7FFFFF) - 1.0;
    for (int y = 0; y < posts; ++y) {
      int j = y / cell;
      double ty = SmoothStep(double(y % cell) / cell);
      const double* row0 = &values[static_cast<std::size_t>(j) * lattice];
      const double* row1 = row0 + lattice;
      double* out = &sum[static_cast<std::size_t>(y) * posts];
      for (int x = 0; x < posts; ++x) {
        int i = x / cell;
        double tx = SmoothStep(double(x % cell) / cell);
        double top = row0[i] + (row0[i + 1] - row0[i]) * tx;
        double bottom = row1[i] + (row1[i + 1] - row1[i]) * tx;
        out[x] += amplitude * (top + (bottom - top) * ty);
      }
    }
    total += amplitude;
  }
  // Dividing by the summed weights keeps the range the same however many octaves ran.
  if (total > 0)
    for (double& v : sum) v /= total;
  return sum;
}

// Sea is decided before the jitter, so jitter never moves the shoreline. An elevation of 850 is
// farm with jitter 0 but forest with jitter 100.
Ground GroundAt(int elevation, int jitter) {
  if (elevation <= kSeaElevation) return Ground::Sea;
  int e = elevation + jitter;
  if (e < kCoastTop) return Ground::Coast;
  if (e < kFarmTop) return Ground::Farm;
  if (e < kForestTop) return Ground::Forest;
  if (e < kHillTop) return Ground::Hill;
  if (e < kRockTop) return Ground::Rock;
  return Ground::Snow;
}

// Post spacing of levels 0 to 5 in feet.
constexpr double kSpacingFeet[] = {kLevel2SpacingFeet / 4, kLevel2SpacingFeet / 2, kLevel2SpacingFeet,
                                   kLevel2SpacingFeet * 2, kLevel2SpacingFeet * 4, kLevel2SpacingFeet * 8};

// The normal of a height field is (-slope x, -slope y, 1) scaled to length 1. The neighbours lie
// two posts apart, hence the doubled spacing. At level 2, an east post 1024 feet above the west
// one gives nx = -1024 / 2048 = -0.5 and, with no slope in y, an upright part of about 0.894 after
// scaling.
void SetNormal(terrain::TerrainPost& post, int level, int west, int east, int north, int south) {
  double spacing = 2.0 * kSpacingFeet[std::clamp(level, 0, 5)];
  double nx = -(east - west) / spacing;
  double ny = -(south - north) / spacing;
  double length = std::sqrt(nx * nx + ny * ny + 1.0);
  nx /= length;
  ny /= length;
  post.normalHeading = terrain::EncodeHeading(nx, ny);
  post.normalTilt = terrain::EncodeTilt256(1.0 / length);
}

}  // namespace

// With 2 level-2 blocks, level 0 has 8, level 3 has 1 and level 4 has 0; Elevation answers such an
// empty level with the sea height.
int LevelBlocks(int level2Blocks, int level) {
  if (level <= 2) return level2Blocks << (2 - level);
  return level2Blocks >> (level - 2);
}

std::uint32_t RefinedTextureOffset(int level) {
  if (level == 1) return 4096;
  if (level == 0) return 8192;
  return 0;
}

// A negative block count becomes 0. posts2_ is computed from blocks_, so blocks_ must stay
// declared first.
TheaterRelief::TheaterRelief(int level2Blocks, std::uint32_t seed)
    : blocks_(std::max(level2Blocks, 0)), posts2_(blocks_ * terrain::kBlockSide), seed_(seed) {
  heights_.assign(static_cast<std::size_t>(posts2_) * posts2_, kSeaElevation);
  if (posts2_ == 0) return;
  std::vector<double> noise = FractalNoise(posts2_, seed);
  for (int y = 0; y < posts2_; ++y) {
    for (int x = 0; x < posts2_; ++x) {
      double u = (x + 0.5) / posts2_;
      double v = (y + 0.5) / posts2_;
      // Land rises from an open sea in the west; the western tenth is always sea, so
      // every theater of two blocks or more has whole sea blocks to share.
      double land = 0.9 * noise[static_cast<std::size_t>(y) * posts2_ + x] + 1.3 * u + 0.25 * v - 0.7;
      // Skipped posts keep the sea height the grid was filled with. In a 32-post grid this forces
      // columns 0 to 2 to sea, since 2.5 / 32 is below 0.1 and 3.5 / 32 is not.
      if (u < 0.1 || land <= 0) continue;
      double feet = kPeakFeet * std::pow(land, 1.15);
      heights_[static_cast<std::size_t>(y) * posts2_ + x] =
          static_cast<std::int16_t>(std::clamp(feet, 1.0, 30000.0));
    }
  }
}

// Needs at least one post in the grid, otherwise the upper bound of the clamp is -1.
std::int16_t TheaterRelief::Level2Height(int x, int y) const {
  x = std::clamp(x, 0, posts2_ - 1);
  y = std::clamp(y, 0, posts2_ - 1);
  return heights_[static_cast<std::size_t>(y) * posts2_ + x];
}

std::int16_t TheaterRelief::Elevation(int level, int x, int y) const {
  int posts = PostsPerSide(level);
  if (posts == 0) return kSeaElevation;
  x = std::clamp(x, 0, posts - 1);
  y = std::clamp(y, 0, posts - 1);
  if (level > 2) {
    int f = 1 << (level - 2);
    return Level2Height(f * x, f * y);
  }
  if (level == 2) return Level2Height(x, y);
  // Bilinear weights in whole numbers. At level 0, f is 4 and x = 5 lies a quarter of the way from
  // post 1 to post 2: heights 100 and 200 give 125 on a grid row. Past the last post the clamp
  // repeats the edge height.
  int f = 1 << (2 - level);
  int x0 = x / f, y0 = y / f, fx = x % f, fy = y % f;
  int sum = Level2Height(x0, y0) * (f - fx) * (f - fy) + Level2Height(x0 + 1, y0) * fx * (f - fy) +
            Level2Height(x0, y0 + 1) * (f - fx) * fy + Level2Height(x0 + 1, y0 + 1) * fx * fy;
  return static_cast<std::int16_t>(sum / (f * f));
}

void TheaterRelief::SourcePost(int level, int x, int y, int& sx, int& sy) const {
  if (level >= 2) {
    int f = 1 << (level - 2);
    sx = f * x;
    sy = f * y;
  } else {
    // Division rounds down, so a fine post takes the level-2 post at the lower index, not the
    // nearest one.
    int f = 1 << (2 - level);
    sx = x / f;
    sy = y / f;
  }
}

std::uint32_t TheaterRelief::Level2Texture(int x, int y) const {
  // Ground kinds and tiles change in patches of 4 x 4 posts, so that coarse groups often
  // share one texture sequence.
  std::uint32_t patch = Mix(U(x / 4), U(y / 4), seed_ ^ 0x5EEDu);
  // Gives -150 to 150 feet, the same for the whole patch; the height is still read per post, so a
  // patch can hold two kinds.
  int jitter = static_cast<int>(patch % 301) - 150;
  Ground ground = GroundAt(Level2Height(x, y), jitter);
  return TileIdFor(ground, patch >> 9);
}

std::uint8_t TheaterRelief::Level2Colour(int x, int y) const {
  int elevation = Level2Height(x, y);
  if (elevation <= kSeaElevation) return 3;
  // Land starts at 16, clear of the sea's 3; 9500 feet gives 16 + 37 = 53.
  return static_cast<std::uint8_t>(16 + (elevation / 256) % 200);
}

terrain::TerrainPost TheaterRelief::Post(int level, int x, int y) const {
  int sx, sy;
  SourcePost(level, x, y, sx, sy);
  terrain::TerrainPost post;
  post.textureId = Level2Texture(sx, sy) + RefinedTextureOffset(level);
  post.elevation = Elevation(level, x, y);
  post.colour = Level2Colour(sx, sy);
  SetNormal(post, level, Elevation(level, x - 1, y), Elevation(level, x + 1, y),
            Elevation(level, x, y - 1), Elevation(level, x, y + 1));
  return post;
}

void TheaterRelief::Block(int level, int bx, int by, terrain::BlockImage& image) const {
  constexpr int kSide = terrain::kBlockSide;
  constexpr int kPatch = kSide + 2;
  // Elevations of the block and a one-post border, so each is computed once.
  std::int16_t patch[kPatch * kPatch];
  int x0 = bx * kSide, y0 = by * kSide;
  for (int r = 0; r < kPatch; ++r)
    for (int c = 0; c < kPatch; ++c) patch[r * kPatch + c] = Elevation(level, x0 + c - 1, y0 + r - 1);
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) {
      int sx, sy;
      SourcePost(level, x0 + c, y0 + r, sx, sy);
      // The + 1 skips the border, so the four neighbours read below stay inside `patch` even for
      // the outermost posts.
      const std::int16_t* centre = &patch[(r + 1) * kPatch + (c + 1)];
      terrain::TerrainPost post;
      post.textureId = Level2Texture(sx, sy) + RefinedTextureOffset(level);
      post.elevation = *centre;
      post.colour = Level2Colour(sx, sy);
      SetNormal(post, level, centre[-1], centre[1], centre[-kPatch], centre[kPatch]);
      terrain::SetPost(image, terrain::PostIndex(c, r), post);
    }
  }
}

}  // namespace fixtures
