// Feeds arbitrary bytes as theater.map to meshmend's field-by-field reader and checks it
// against the terrain library's parser of the same header.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "elevtool/theater_map_reader.h"
#include "fuzz/fuzz_files.h"
#include "platform/recording.h"
#include "terrain/byte_order.h"
#include "terrain/theater_map_header.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

constexpr float kSeedLongitude = -1.5f;
constexpr float kSeedLatitude = -2.5f;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::InputFiles::Get().Write("theater.map", {data, size});
  elevtool::TheaterMapInfo info;
  info.originLongitude = kSeedLongitude;
  info.originLatitude = kSeedLatitude;
  info.flags = 0xFFFFFFFFu;
  platform::RecordingMessages messages;
  const bool complete = elevtool::ReadTheaterMap(path, info, messages);

  // The elevation tool reads a negative level count as a table of no entries, where the
  // terrain parser refuses it; the reference reads a copy with the count made 0.
  std::vector<std::uint8_t> bytes(data, data + size);
  if (bytes.size() >= 20 && terrain::ReadI32LE(bytes.data() + 16) < 0) terrain::WriteI32LE(bytes.data() + 16, 0);
  const terrain::MapParse parse = terrain::ParseTheaterMapHeader(bytes);

  Check(info.opened);
  Check(info.tableRead == parse.header.has_value());
  Check(messages.shown.size() == (info.tableRead ? 0u : 1u));
  if (!parse.header) {
    Check(!complete);
    return 0;
  }
  const terrain::TheaterMapHeader& h = *parse.header;
  Check(complete == (h.tailBytes == terrain::kMapTailBytes));
  Check(Same(info.feet, h.feet) && info.extra1 == h.extra1 && info.extra2 == h.extra2);
  Check(info.meaSize == h.meaSize && info.nearTexturedLod == h.nearTexturedLod &&
        info.farTexturedLod == h.farTexturedLod && info.palette == h.palette);
  Check(info.levelCount == terrain::ReadI32LE(data + 16));
  for (std::size_t i = 0; i < elevtool::kLevelTableSize; ++i) {
    const terrain::LevelSize expected = i < h.levelSizes.size() ? h.levelSizes[i] : terrain::LevelSize{};
    Check(info.levelSizeFirst[i] == expected.side && info.levelSizeSecond[i] == expected.second);
  }
  Check(info.flags == (complete ? h.flags : 0u));
  Check(info.Layout() == (complete && h.NinePostLayout() ? terrain::PostLayout::Nine : terrain::PostLayout::Seven));
  Check(Same(info.originLongitude, h.tailBytes >= 8 ? h.originLongitude : kSeedLongitude));
  Check(Same(info.originLatitude, h.tailBytes >= 12 ? h.originLatitude : kSeedLatitude));
  return 0;
}
