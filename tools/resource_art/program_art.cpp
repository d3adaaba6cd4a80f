/*
 * Draws the icons and the busy clip in code. Icon coordinates are fractions of the side, so one
 * function serves every size; each icon starts from Framed and then paints its details back to
 * front. BusyClip writes palette indices directly instead of using a Canvas, so its cells have
 * hard edges.
 */
#include "tools/resource_art/program_art.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace resource_art {

namespace {

constexpr Rgba Opaque(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return {r, g, b, 255}; }

// The canvas starts transparent and the frame is inset by half a pixel, so pixels beyond the
// rounded corners keep alpha 0.
Canvas Framed(int side, Rgba frame) {
  Canvas canvas(side, side);
  const double s = side;
  canvas.FillRoundedRect(0.5, 0.5, s - 1, s - 1, s * 0.15, frame);
  return canvas;
}

void FillCircle(Canvas& canvas, Point centre, double radius, Rgba colour) {
  std::vector<Point> corners;
  constexpr int kSteps = 24;
  for (int i = 0; i < kSteps; ++i) {
    const double angle = 2 * std::numbers::pi * i / kSteps;
    corners.push_back({centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)});
  }
  canvas.FillPolygon(corners, colour);
}

constexpr int kClipCells = 14;
constexpr int kClipCell = 12;
constexpr int kClipGap = 6;
constexpr int kClipHeight = 20;
constexpr int kClipMargin = 4;
constexpr std::uint32_t kClipFrameMicroseconds = 70000;
constexpr int kTrail = 4;  // cells the highlight fades over

}  // namespace

Canvas LodforgeIcon(int side) {
  Canvas canvas = Framed(side, Opaque(0x4a, 0x90, 0xd9));
  const double s = side;
  const Rgba strata[] = {Opaque(0x3c, 0x7a, 0x3c), Opaque(0x6b, 0x8e, 0x3a), Opaque(0x8b, 0x6b, 0x3e)};
  // Bands start at 0.62, 0.74 and 0.86 of the side and are 0.1 high, so a strip of frame shows
  // between them.
  for (int i = 0; i < 3; ++i) canvas.FillRect(s * 0.12, s * (0.62 + 0.12 * i), s * 0.76, s * 0.1, strata[i]);
  canvas.FillPolygon({{s * 0.12, s * 0.6}, {s * 0.38, s * 0.22}, {s * 0.52, s * 0.42}, {s * 0.66, s * 0.3},
                      {s * 0.88, s * 0.6}},
                     Opaque(0xf0, 0xf0, 0xf0));
  return canvas;
}

Canvas MeshmendIcon(int side) {
  Canvas canvas = Framed(side, Opaque(0x2f, 0x5d, 0x8a));
  const double s = side;
  // Keeps the grid at least one pixel wide: side 16 would give 0.5, side 48 gives 1.5.
  const double pen = std::max(1.0, s / 32);
  for (int i = 1; i < 4; ++i) {
    const double t = s * i / 4;
    canvas.DrawLine({s * 0.12, t}, {s * 0.88, t}, pen, Opaque(0xd8, 0xe6, 0xf0));
    canvas.DrawLine({t, s * 0.12}, {t, s * 0.88}, pen, Opaque(0xd8, 0xe6, 0xf0));
  }
  // Drawn after the grid to cover it; the circle that follows is centred on this polygon's second
  // corner, its peak.
  canvas.FillPolygon({{s * 0.1, s * 0.8}, {s * 0.4, s * 0.35}, {s * 0.55, s * 0.55}, {s * 0.7, s * 0.4},
                      {s * 0.9, s * 0.8}},
                     Opaque(0x7a, 0xb0, 0x4e));
  FillCircle(canvas, {s * 0.4, s * 0.35}, s * 0.07, Opaque(0xff, 0xc8, 0x3c));
  return canvas;
}

IndexedClip BusyClip() {
  IndexedClip clip;
  // 14 * 12 + 13 * 6 + 2 * 4 = 254 pixels.
  clip.width = kClipCells * kClipCell + (kClipCells - 1) * kClipGap + 2 * kClipMargin;
  clip.height = kClipHeight;
  clip.microsecondsPerFrame = kClipFrameMicroseconds;
  // 0 the background; 1..kTrail + 1 from the unlit cell to the highlight.
  const Rgba base = Opaque(0xa0, 0xa0, 0xa0);
  const Rgba lit = Opaque(0x30, 0x78, 0xd0);
  clip.palette.push_back(Opaque(0xff, 0x00, 0xff));
  for (int step = 0; step <= kTrail; ++step) {
    // Runs 0, 0.25, 0.5, 0.75, 1 into palette entries 1 to 5; red goes 160, 132, 104, 76, 48.
    const double w = step / double(kTrail);
    auto mix = [w](std::uint8_t a, std::uint8_t b) { return static_cast<std::uint8_t>(std::lround(a + (b - a) * w)); };
    clip.palette.push_back(Opaque(mix(base.r, lit.r), mix(base.g, lit.g), mix(base.b, lit.b)));
  }
  const int top = (kClipHeight - kClipCell) / 2;
  for (int frame = 0; frame < 2 * kClipCells; ++frame) {
    // Frames 0 to 13 move right and 14 to 27 move back: frame 14 gives 13 and frame 27 gives 0, so
    // each end is held for two frames when the clip loops.
    const int head = frame < kClipCells ? frame : 2 * kClipCells - 1 - frame;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(clip.width * clip.height), 0);
    for (int cell = 0; cell < kClipCells; ++cell) {
      const int distance = std::abs(cell - head);
      // Distance 0 gives shade 5, distance 3 gives 2, and 4 or more gives 1, the unlit cell. Only
      // distance counts, so the fade is the same on both sides of the head.
      const auto shade = static_cast<std::uint8_t>(1 + std::max(0, kTrail - distance));
      const int left = kClipMargin + cell * (kClipCell + kClipGap);
      for (int y = top; y < top + kClipCell; ++y)
        for (int x = left; x < left + kClipCell; ++x) pixels[static_cast<std::size_t>(y * clip.width + x)] = shade;
    }
    clip.frames.push_back(std::move(pixels));
  }
  return clip;
}

}  // namespace resource_art
