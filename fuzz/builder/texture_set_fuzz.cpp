// Feeds arbitrary bytes to the texture.bin parser and builds the catalogue from what it read.
#include <cstddef>
#include <cstdint>

#include "builder/texture_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  builder::TextureSet set;
  if (builder::ParseTextureSet({data, size}, set)) {
    if (set.sets.size() != static_cast<std::size_t>(set.setCount)) __builtin_trap();
    builder::TextureCatalogue catalogue;
    catalogue.RebuildCatalogue(set);
    catalogue.FindTextureRecord(17);
  } else if (!set.sets.empty()) {
    __builtin_trap();  // a failed read leaves nothing behind
  }
  return 0;
}
