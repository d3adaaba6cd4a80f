#pragma once
// A small RGBA canvas with the few shapes the programs' icons and busy clip are drawn
// from, antialiased by sampling each pixel on a 4 x 4 grid.

#include <cstdint>
#include <vector>

namespace resource_art {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

/// A point in pixel units; (0, 0) is the top-left corner of the top-left pixel.
struct Point {
  double x, y;
};

/// Pixels row by row from the top, each straight (not premultiplied) RGBA.
class Canvas {
 public:
  Canvas(int width, int height, Rgba fill = {});
  int Width() const { return width_; }
  int Height() const { return height_; }
  Rgba At(int x, int y) const { return pixels_[static_cast<std::size_t>(y * width_ + x)]; }

  /// Paints `colour` over the closed polygon `corners` (even-odd rule).
  void FillPolygon(const std::vector<Point>& corners, Rgba colour);
  /// Paints `colour` over the rectangle with its top-left corner at (x, y).
  void FillRect(double x, double y, double width, double height, Rgba colour);
  /// Paints `colour` over a rectangle whose corners are rounded with `radius`.
  void FillRoundedRect(double x, double y, double width, double height, double radius, Rgba colour);
  /// Paints a line of `thickness` from `from` to `to`.
  void DrawLine(Point from, Point to, double thickness, Rgba colour);

 private:
  /// Blends `colour` into the pixel at (x, y) by `coverage` (0..1).
  void Blend(int x, int y, double coverage, Rgba colour);

  int width_;
  int height_;
  std::vector<Rgba> pixels_;
};

}  // namespace resource_art
