#include "elevtool/theater_map_reader.h"

#include <cstdio>
#include <memory>

#include "elevtool/elevtool_texts.h"
#include "terrain/byte_order.h"

namespace elevtool {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

/// Reads 4 bytes as a little-endian value; false when fewer arrive.
bool Read32(std::FILE* f, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (std::fread(bytes, 1, 4, f) != 4) return false;
  value = terrain::ReadU32LE(bytes);
  return true;
}

bool ReadI32(std::FILE* f, std::int32_t& value) {
  std::uint32_t raw;
  if (!Read32(f, raw)) return false;
  value = static_cast<std::int32_t>(raw);
  return true;
}

bool ReadF32(std::FILE* f, float& value) {
  std::uint32_t raw;
  if (!Read32(f, raw)) return false;
  value = std::bit_cast<float>(raw);
  return true;
}

}  // namespace

bool ReadTheaterMap(const std::string& path, TheaterMapInfo& info, platform::Messages& messages) {
  info.opened = false;
  info.tableRead = false;
  // Read-only: the header is never written, and a read-only installation reads as well.
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  info.opened = true;
  std::FILE* f = file.get();

  auto fail = [&](const texts::Box& box) {
    texts::ShowBox(messages, box);
    return false;
  };
  if (!ReadF32(f, info.feet)) return fail(texts::kHeaderFeet);
  // extra1 and extra2 are passed over without a check of their own: a short read there
  // shows as a short meaSize.
  (void)Read32(f, info.extra1);
  (void)Read32(f, info.extra2);
  if (!ReadI32(f, info.meaSize)) return fail(texts::kHeaderMeaSize);
  if (!ReadI32(f, info.levelCount)) return fail(texts::kHeaderLevels);
  if (!ReadI32(f, info.nearTexturedLod)) return fail(texts::kHeaderNearLod);
  if (!ReadI32(f, info.farTexturedLod)) return fail(texts::kHeaderFarLod);
  if (std::fread(info.palette.data(), 1, info.palette.size(), f) != info.palette.size())
    return fail(texts::kHeaderPalette);
  info.levelSizeFirst.fill(0);
  info.levelSizeSecond.fill(0);
  for (std::int32_t i = 0; i < info.levelCount; ++i) {
    std::int32_t first = 0, second = 0;
    if (!ReadI32(f, first) || !ReadI32(f, second)) return fail(texts::kHeaderLevelSize);
    if (i < kLevelTableSize) {
      info.levelSizeFirst[static_cast<std::size_t>(i)] = first;
      info.levelSizeSecond[static_cast<std::size_t>(i)] = second;
    }
  }
  info.tableRead = true;

  if (!Read32(f, info.flags)) info.flags = 0;
  float longitude = 0, latitude = 0;
  if (!ReadF32(f, longitude)) {
    info.flags = 0;
    return false;
  }
  info.originLongitude = longitude;
  if (!ReadF32(f, latitude)) {
    info.flags = 0;
    return false;
  }
  info.originLatitude = latitude;
  return true;
}

}  // namespace elevtool
