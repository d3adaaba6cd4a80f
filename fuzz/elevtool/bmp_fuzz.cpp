// Feeds arbitrary bytes to the BMP decoder and resamples what it accepts. The first byte
// chooses the level's posts per side.
#include <cstddef>
#include <cstdint>

#include "elevtool/bmp_import.h"
#include "platform/progress.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::int32_t levelPosts = 1 + data[0] % 64;
  std::optional<elevtool::BmpImage> image = elevtool::DecodeBmp({data + 1, size - 1});
  if (!image) return 0;
  if (image->pixels.size() != std::size_t(image->width) * std::size_t(image->height) * 3) __builtin_trap();
  if (!elevtool::ResamplingFits(*image, levelPosts)) return 0;
  platform::NullProgress progress;
  elevtool::ElevationGrid grid = elevtool::ResampleBmp(*image, 3000, levelPosts, progress);
  if (grid.rows != levelPosts || grid.columns != levelPosts) __builtin_trap();
  return 0;
}
