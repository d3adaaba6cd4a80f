#pragma once
// A silent AVI clip of uncompressed 8-bit frames, the kind the system's animation control
// plays.

#include <cstdint>
#include <vector>

#include "tools/resource_art/byte_writer.h"
#include "tools/resource_art/canvas.h"

namespace resource_art {

/// Frames of palette indices, row by row from the top.
struct IndexedClip {
  int width = 0;
  int height = 0;
  std::vector<Rgba> palette;  ///< at most 256 colours; alpha is ignored
  std::vector<std::vector<std::uint8_t>> frames;
  std::uint32_t microsecondsPerFrame = 0;
};

/// The clip as an .avi file: one video stream, every frame a key frame, with its index.
Bytes EncodeClip(const IndexedClip& clip);

}  // namespace resource_art
