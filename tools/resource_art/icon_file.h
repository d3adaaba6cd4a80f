#pragma once
// The .ico format: a directory of images, each a 32-bit BGRA bitmap with its 1-bit mask.

#include <vector>

#include "tools/resource_art/byte_writer.h"
#include "tools/resource_art/canvas.h"

namespace resource_art {

/// One .ico file holding `images` (square, at most 256 pixels a side), in that order.
Bytes EncodeIcon(const std::vector<Canvas>& images);

}  // namespace resource_art
