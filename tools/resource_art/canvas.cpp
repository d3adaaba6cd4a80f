/*
 * Rasterises every shape as a polygon: FillRect, FillRoundedRect and DrawLine only work out
 * corners and pass them to FillPolygon. That tests sample points in each pixel near the shape and
 * hands the covered fraction to Blend, which changes the pixel. FillPolygon also does the
 * clipping, so Blend can index without a bounds check. Each call paints over what is already
 * there, so the order of calls decides what stays visible.
 */
#include "tools/resource_art/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace resource_art {

namespace {

constexpr int kSamples = 4;  // per side of a pixel

// Counts the edges that a ray from (x, y) towards larger x crosses; j starts at the last corner,
// which closes the polygon. The two `> y` tests must differ, so horizontal edges are skipped and
// the division never sees zero.
bool Inside(const std::vector<Point>& corners, double x, double y) {
  bool inside = false;
  for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const Point& a = corners[i];
    const Point& b = corners[j];
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
  }
  return inside;
}

std::uint8_t Mix(std::uint8_t under, std::uint8_t over, double weight) {
  return static_cast<std::uint8_t>(std::lround(under + (over - under) * weight));
}

}  // namespace

Canvas::Canvas(int width, int height, Rgba fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), fill) {}

void Canvas::Blend(int x, int y, double coverage, Rgba colour) {
  if (coverage <= 0) return;
  Rgba& pixel = pixels_[static_cast<std::size_t>(y * width_ + x)];
  // Half coverage of an opaque colour on a clear pixel gives alpha 0.5 and weight 1, so the colour
  // goes in undiluted; on an opaque pixel it gives alpha 1 and weight 0.5.
  const double over = coverage * colour.a / 255.0;
  const double under = pixel.a / 255.0;
  const double alpha = over + under * (1 - over);
  if (alpha <= 0) return;
  // Straight alpha: each channel weighted by what it contributes.
  const double weight = over / alpha;
  pixel = {Mix(pixel.r, colour.r, weight), Mix(pixel.g, colour.g, weight), Mix(pixel.b, colour.b, weight),
           static_cast<std::uint8_t>(std::lround(alpha * 255))};
}

void Canvas::FillPolygon(const std::vector<Point>& corners, Rgba colour) {
  if (corners.size() < 3) return;
  double top = corners[0].y, bottom = corners[0].y, left = corners[0].x, right = corners[0].x;
  for (const Point& p : corners) {
    top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    left = std::min(left, p.x), right = std::max(right, p.x);
  }
  // Clamped to the canvas, ends exclusive; a shape wholly outside leaves the loops empty.
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom)));
  const int x0 = std::max(0, static_cast<int>(std::floor(left)));
  const int x1 = std::min(width_, static_cast<int>(std::ceil(right)));
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      int hits = 0;
      // Samples sit at 1/8, 3/8, 5/8 and 7/8 of the pixel, so an edge at x = 0.5 gives 8 hits of
      // 16.
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx)
          hits += Inside(corners, x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples) ? 1 : 0;
      Blend(x, y, hits / double(kSamples * kSamples), colour);
    }
  }
}

void Canvas::FillRect(double x, double y, double width, double height, Rgba colour) {
  FillPolygon({{x, y}, {x + width, y}, {x + width, y + height}, {x, y + height}}, colour);
}

void Canvas::FillRoundedRect(double x, double y, double width, double height, double radius, Rgba colour) {
  std::vector<Point> corners;
  constexpr int kArcSteps = 8;
  const Point centres[] = {{x + width - radius, y + radius},
                           {x + width - radius, y + height - radius},
                           {x + radius, y + height - radius},
                           {x + radius, y + radius}};
  for (int corner = 0; corner < 4; ++corner) {
    for (int step = 0; step <= kArcSteps; ++step) {
      // With y pointing down, corner 0 sweeps from -90 to 0 degrees, the top right; the order of
      // `centres` must follow these quarter turns.
      const double angle = (corner - 1 + step / double(kArcSteps)) * std::numbers::pi / 2;
      corners.push_back({centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle)});
    }
  }
  FillPolygon(corners, colour);
}

void Canvas::DrawLine(Point from, Point to, double thickness, Rgba colour) {
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::hypot(dx, dy);
  // A line without length has no direction to divide by, so nothing is drawn.
  if (length <= 0) return;
  // Half the thickness, at right angles to the line: (0, 0) to (10, 0) with thickness 2 gives (0,
  // 1).
  const double nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
  FillPolygon({{from.x + nx, from.y + ny}, {to.x + nx, to.y + ny}, {to.x - nx, to.y - ny}, {from.x - nx, from.y - ny}},
              colour);
}

}  // namespace resource_art
