// Feeds arbitrary bytes to the PCX thumbnail decoder; the slot is exactly 256 bytes, so the
// sanitizers see any write past it, and the input is copied so any read past it shows too.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "builder/thumbnail.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> image(data, data + size);
  std::vector<std::uint8_t> slot(256);
  if (builder::DecodeThumbnailPcx(image, slot) > slot.size()) __builtin_trap();
  return 0;
}
