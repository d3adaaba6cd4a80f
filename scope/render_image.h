#pragma once
// The images theaterscope renders: 8-bit, one band (grey) or three (red, green, blue), row 0
// at the top, and the kernels that make them from a level's posts. Each view is a small
// function of the posts alone, so it can be tested without a theater.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace scope {

/// An 8-bit image, band after band, each band row after row from the top.
struct RenderImage {
  int width = 0;
  int height = 0;
  int bands = 1;  ///< 1 grey, 3 red, green, blue
  std::vector<std::uint8_t> pixels;

  /// Sets the size and fills every sample with 0.
  void Reset(int w, int h, int b);
  /// The sample of `band` at column x, row y.
  std::uint8_t& At(int band, int x, int y) {
    return pixels[(static_cast<std::size_t>(band) * height + y) * width + x];
  }
  /// The sample of `band` at column x, row y.
  std::uint8_t At(int band, int x, int y) const {
    return pixels[(static_cast<std::size_t>(band) * height + y) * width + x];
  }
};

/// A grid of values, row 0 at the top (north).
template <typename T>
struct Grid {
  int width = 0;
  int height = 0;
  std::vector<T> values;  ///< row after row
  /// The value at column x, row y.
  T At(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

/// Pixels of an image one pixel per `scale` x `scale` posts of a side of `posts`: the last
/// pixel takes the posts that are left.
int ScaledSide(int posts, int scale);

/// The mean of each `scale` x `scale` square of `elevations` (`posts` a side).
Grid<float> MeanElevations(const std::vector<std::int16_t>& elevations, int posts, int scale);

/// The value of the north-west post of each `scale` x `scale` square of `values`.
template <typename T>
Grid<T> SampledPosts(const std::vector<T>& values, int posts, int scale) {
  Grid<T> out;
  out.width = out.height = ScaledSide(posts, scale);
  out.values.resize(static_cast<std::size_t>(out.width) * out.height);
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x)
      out.values[static_cast<std::size_t>(y) * out.width + x] =
          values[static_cast<std::size_t>(y) * scale * posts + static_cast<std::size_t>(x) * scale];
  return out;
}

/// A grey hillshade of `heights` (feet), `spacing` feet between neighbouring values: the
/// sun at azimuth 315 degrees and 45 degrees above the horizon, Horn's gradient over the
/// 3 x 3 neighbours (the edge values repeated outward), 255 times the cosine of the angle
/// between the sun and the surface's normal, rounded; 0 where the sun does not reach.
RenderImage Hillshade(const Grid<float>& heights, double spacing);

/// The elevation view: a colour ramp from `minimum` to `maximum` feet (green, yellow,
/// brown, white); values of 0 and below are sea, blue.
RenderImage ElevationColours(const Grid<float>& heights, float minimum, float maximum);

/// The sea's colour in the elevation view.
inline constexpr std::uint8_t kSeaColour[3] = {38, 84, 160};

/// The colour of a texture id: a fixed mixing of its bits, the same for an id everywhere.
void TextureColour(std::uint32_t textureId, std::uint8_t rgb[3]);

/// The texture view: each value's TextureColour.
RenderImage TextureColours(const Grid<std::uint32_t>& ids);

/// The normals view: red the stored normalHeading, green the stored normalTilt, blue 0;
/// each value holds normalHeading in its low byte and normalTilt in its high byte.
RenderImage NormalColours(const Grid<std::uint16_t>& normals);

}  // namespace scope
