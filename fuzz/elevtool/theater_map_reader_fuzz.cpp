// Feeds arbitrary bytes as theater.map to meshmend's header reader and checks it against
// the terrain library's parser of the same bytes: the fields, the tail policy (the origin
// values present are taken, the flags only with the whole tail) and the one box of a
// refused header, told from the file's size and its values, with the path under its text.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "elevtool/elevtool_texts.h"
#include "elevtool/theater_map_reader.h"
#include "fuzz/fuzz_files.h"
#include "platform/testing/recording.h"
#include "terrain/byte_order.h"
#include "terrain/theater_map_header.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

constexpr float kSeedLongitude = -1.5f;
constexpr float kSeedLatitude = -2.5f;

// The box a header of `size` bytes that the parser refused must show.
std::string_view ExpectedBox(const std::uint8_t* data, std::size_t size) {
  namespace texts = elevtool::texts;
  if (size < 4) return texts::kHeaderFeet.text;
  if (size < 16) return texts::kHeaderMeaSize.text;
  if (size < 20) return texts::kHeaderLevels.text;
  if (size < 24) return texts::kHeaderNearLod.text;
  if (size < 28) return texts::kHeaderFarLod.text;
  if (size < terrain::kMapFixedBytes) return texts::kHeaderPalette.text;
  if (terrain::ReadI32LE(data + 16) < 0) return texts::kHeaderLevels.text;
  return texts::kHeaderLevelSize.text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz_support::InputFiles::Get().Write("theater.map", {data, size});
  elevtool::TheaterMapInfo info;
  info.originLongitude = kSeedLongitude;
  info.originLatitude = kSeedLatitude;
  info.flags = 0xFFFFFFFFu;
  platform::RecordingMessages messages;
  const bool complete = elevtool::ReadTheaterMap(path, info, messages);

  const terrain::MapParse parse = terrain::ParseTheaterMapHeader({data, size});
  Check(info.opened);
  const bool usableFeet = parse.header && std::isfinite(parse.header->feet) && parse.header->feet > 0;
  Check(info.tableRead == usableFeet);
  Check(messages.shown.size() == (info.tableRead ? 0u : 1u));
  if (!parse.header) {
    Check(!complete && messages.shown[0].text == std::string(ExpectedBox(data, size)) + "\n" + path);
    return 0;
  }
  if (!usableFeet) {
    Check(!complete && messages.shown[0].text == path + ": " + terrain::DescribeMapError({.error = terrain::MapError::FeetNotPositive}) + ".");
    return 0;
  }
  const terrain::TheaterMapHeader& h = *parse.header;
  Check(complete == (h.tailBytes == terrain::kMapTailBytes));
  Check(Same(info.feet, h.feet) && info.extra1 == h.extra1 && info.extra2 == h.extra2);
  Check(info.meaSize == h.meaSize && info.nearTexturedLod == h.nearTexturedLod &&
        info.farTexturedLod == h.farTexturedLod && info.palette == h.palette);
  Check(info.levelCount == h.levelCount);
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
