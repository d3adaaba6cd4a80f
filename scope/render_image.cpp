/*
 * Turns grids of post values into 8-bit images. MeanElevations shrinks a square of elevations to a
 * grid that Hillshade and ElevationColours can draw, while TextureColours and NormalColours map
 * grid values straight to colours. Each view sizes and zeroes its image through RenderImage::Reset
 * before filling it. MeanElevations and Hillshade hand ranges of rows to ParallelFor; each row
 * writes its own part of the output, so the ranges share no writes.
 */
#include "scope/render_image.h"

#include <algorithm>
#include <cmath>

#include "platform/parallel.h"

namespace scope {

void RenderImage::Reset(int w, int h, int b) {
  width = w;
  height = h;
  bands = b;
  pixels.assign(static_cast<std::size_t>(w) * h * b, 0);
}

// Rounds up, with scale at least 1: 256 posts at scale 3 give 258 / 3 = 86 pixels, the last
// covering one post.
int ScaledSide(int posts, int scale) { return posts <= 0 ? 0 : (posts + scale - 1) / scale; }

Grid<float> MeanElevations(const std::vector<std::int16_t>& elevations, int posts, int scale) {
  Grid<float> out;
  out.width = out.height = ScaledSide(posts, scale);
  out.values.resize(static_cast<std::size_t>(out.width) * out.height);
  platform::ParallelFor(static_cast<std::size_t>(out.height), [&](std::size_t begin, std::size_t end) {
    for (int y = static_cast<int>(begin); y < static_cast<int>(end); ++y)
      for (int x = 0; x < out.width; ++x) {
        // The last squares stop at the level's edge, and the mean divides by the posts really
        // summed: with 3 posts at scale 2 the second pixel is one post wide.
        const int y1 = std::min(posts, (y + 1) * scale), x1 = std::min(posts, (x + 1) * scale);
        double sum = 0;
        for (int py = y * scale; py < y1; ++py)
          for (int px = x * scale; px < x1; ++px) sum += elevations[static_cast<std::size_t>(py) * posts + px];
        out.values[static_cast<std::size_t>(y) * out.width + x] =
            static_cast<float>(sum / ((y1 - y * scale) * (x1 - x * scale)));
      }
  });
  return out;
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kSunAzimuthDegrees = 315;
constexpr double kSunAltitudeDegrees = 45;

}  // namespace

RenderImage Hillshade(const Grid<float>& heights, double spacing) {
  RenderImage image;
  image.Reset(heights.width, heights.height, 1);
  const int w = heights.width, h = heights.height;
  const double zenith = (90 - kSunAltitudeDegrees) * kPi / 180;
  // The azimuth counted anticlockwise from east, as the gradient's angle is.
  const double azimuth = (360 - kSunAzimuthDegrees + 90) * kPi / 180;
  const double cosZenith = std::cos(zenith), sinZenith = std::sin(zenith);
  // At 45 degrees from the zenith and an angle of 135 degrees this is about (-0.5, 0.5), west and
  // north.
  const double sunX = sinZenith * std::cos(azimuth), sunY = sinZenith * std::sin(azimuth);
  // The weights 1, 2, 1 add up to 4 and the two sides lie two spacings apart, hence the 8.
  const double step = 1 / (8 * spacing);
  platform::ParallelFor(static_cast<std::size_t>(h), 16, [&](std::size_t begin, std::size_t end) {
    for (int y = static_cast<int>(begin); y < static_cast<int>(end); ++y) {
      const float* north = &heights.values[static_cast<std::size_t>(std::max(y - 1, 0)) * w];
      const float* row = &heights.values[static_cast<std::size_t>(y) * w];
      const float* south = &heights.values[static_cast<std::size_t>(std::min(y + 1, h - 1)) * w];
      std::uint8_t* out = &image.pixels[static_cast<std::size_t>(y) * w];
      for (int x = 0; x < w; ++x) {
        const int west = std::max(x - 1, 0), east = std::min(x + 1, w - 1);
        // Rising eastward and rising southward (down the image).
        const double dx = ((north[east] + 2.0 * row[east] + south[east]) -
                           (north[west] + 2.0 * row[west] + south[west])) * step;
        const double dy = ((south[west] + 2.0 * south[x] + south[east]) -
                           (north[west] + 2.0 * north[x] + north[east])) * step;
        // dy grows down the image while sunY points north, hence its plus sign. Level ground gives
        // cos 45 = 0.7071, grey 180; a rise of 1 eastward gives (0.7071 + 0.5) / 1.4142 = 0.854,
        // grey 218.
        const double shade = (cosZenith - sunX * dx + sunY * dy) / std::sqrt(1 + dx * dx + dy * dy);
        out[x] = shade <= 0 ? 0 : static_cast<std::uint8_t>(std::min(255.0, std::floor(255 * shade + 0.5)));
      }
    }
  });
  return image;
}

namespace {

// Stops must rise strictly from 0 to 1, since the lookup divides by the gap between neighbours.
struct RampStop {
  float at;
  std::uint8_t rgb[3];
};

// Low ground green, then yellow and brown, the highest white.
constexpr RampStop kRamp[] = {
    {0.0f, {56, 128, 60}}, {0.35f, {222, 206, 110}}, {0.7f, {140, 90, 50}}, {1.0f, {250, 250, 250}}};

}  // namespace

RenderImage ElevationColours(const Grid<float>& heights, float minimum, float maximum) {
  RenderImage image;
  image.Reset(heights.width, heights.height, 3);
  const float range = maximum > minimum ? maximum - minimum : 1.0f;
  for (int y = 0; y < heights.height; ++y)
    for (int x = 0; x < heights.width; ++x) {
      const float v = heights.At(x, y);
      std::uint8_t rgb[3];
      // Tested before the ramp, so sea stays blue even when minimum is below zero.
      if (v <= 0) {
        std::copy(kSeaColour, kSeaColour + 3, rgb);
      } else {
        const float t = std::clamp((v - minimum) / range, 0.0f, 1.0f);
        // k ends on the first stop at or above t and cannot pass the last. For t = 0.5 it is 2, f
        // = 0.15 / 0.35 = 0.43, and red goes from 222 towards 140, giving 187.
        std::size_t k = 1;
        while (k + 1 < std::size(kRamp) && kRamp[k].at < t) ++k;
        const RampStop& a = kRamp[k - 1];
        const RampStop& b = kRamp[k];
        const float f = (t - a.at) / (b.at - a.at);
        for (int c = 0; c < 3; ++c)
          rgb[c] = static_cast<std::uint8_t>(std::lround(a.rgb[c] + f * (b.rgb[c] - a.rgb[c])));
      }
      for (int c = 0; c < 3; ++c) image.At(c, x, y) = rgb[c];
    }
  return image;
}

void TextureColour(std::uint32_t textureId, std::uint8_t rgb[3]) {
  // A 32-bit finaliser: neighbouring ids get unlike colours.
  std::uint32_t h = textureId + 0x9e3779b9u;
  // Each step can be undone, so different ids keep different 32-bit values; the top byte is
  // dropped below, so two ids can still share a colour.
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  rgb[0] = static_cast<std::uint8_t>(h);
  rgb[1] = static_cast<std::uint8_t>(h >> 8);
  rgb[2] = static_cast<std::uint8_t>(h >> 16);
}

RenderImage TextureColours(const Grid<std::uint32_t>& ids) {
  RenderImage image;
  image.Reset(ids.width, ids.height, 3);
  for (int y = 0; y < ids.height; ++y)
    for (int x = 0; x < ids.width; ++x) {
      std::uint8_t rgb[3];
      TextureColour(ids.At(x, y), rgb);
      for (int c = 0; c < 3; ++c) image.At(c, x, y) = rgb[c];
    }
  return image;
}

RenderImage NormalColours(const Grid<std::uint16_t>& normals) {
  RenderImage image;
  image.Reset(normals.width, normals.height, 3);
  for (int y = 0; y < normals.height; ++y)
    for (int x = 0; x < normals.width; ++x) {
      const std::uint16_t n = normals.At(x, y);
      // For 65343, which is 255 * 256 + 63, red is 63 and green 255; blue keeps the 0 from Reset.
      image.At(0, x, y) = static_cast<std::uint8_t>(n & 0xff);
      image.At(1, x, y) = static_cast<std::uint8_t>(n >> 8);
    }
  return image;
}

}  // namespace scope
