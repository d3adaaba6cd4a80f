// Feeds arbitrary bytes to the theater.map parser.
#include <cstddef>
#include <cstdint>

#include "terrain/theater_map_header.h"

// Input the parser refuses passes quietly; a header it does return must hold as many levelSizes
// entries as its levelCount says.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  terrain::MapParse parse = terrain::ParseTheaterMapHeader({data, size});
  if (parse.header && parse.header->levelSizes.size() != static_cast<std::size_t>(parse.header->levelCount))
    __builtin_trap();
  return 0;
}
