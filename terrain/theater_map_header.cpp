#include "terrain/theater_map_header.h"

#include <algorithm>
#include <cstring>

#include "terrain/byte_order.h"

namespace terrain {

MapParse ParseTheaterMapHeader(std::span<const std::uint8_t> bytes) {
  MapParse result;
  if (bytes.size() < kMapFixedBytes) {
    result.error = MapError::TruncatedFixedPart;
    return result;
  }
  const std::uint8_t* p = bytes.data();
  TheaterMapHeader h;
  h.feet = ReadF32LE(p);
  h.extra1 = ReadU32LE(p + 4);
  h.extra2 = ReadU32LE(p + 8);
  h.meaSize = ReadI32LE(p + 12);
  h.levelCount = ReadI32LE(p + 16);
  h.nearTexturedLod = ReadI32LE(p + 20);
  h.farTexturedLod = ReadI32LE(p + 24);
  std::memcpy(h.palette.data(), p + 28, h.palette.size());
  if (h.levelCount < 0) {
    result.error = MapError::NegativeLevelCount;
    return result;
  }
  std::size_t tableEnd = kMapFixedBytes + 8 * static_cast<std::size_t>(h.levelCount);
  if (bytes.size() < tableEnd) {
    result.error = MapError::TruncatedLevelTable;
    return result;
  }
  h.levelSizes.resize(static_cast<std::size_t>(h.levelCount));
  for (std::size_t i = 0; i < h.levelSizes.size(); ++i) {
    h.levelSizes[i].side = ReadI32LE(p + kMapFixedBytes + 8 * i);
    h.levelSizes[i].second = ReadI32LE(p + kMapFixedBytes + 8 * i + 4);
  }
  h.tailBytes = std::min(bytes.size() - tableEnd, kMapTailBytes);
  if (h.tailBytes >= 4) h.flags = ReadU32LE(p + tableEnd);
  if (h.tailBytes >= 8) h.originLongitude = ReadF32LE(p + tableEnd + 4);
  if (h.tailBytes >= 12) h.originLatitude = ReadF32LE(p + tableEnd + 8);
  result.header = std::move(h);
  return result;
}

std::vector<std::uint8_t> EncodeTheaterMapHeader(const TheaterMapHeader& h, bool withTail) {
  std::size_t count = h.levelSizes.size();
  std::vector<std::uint8_t> out(kMapFixedBytes + 8 * count + (withTail ? kMapTailBytes : 0));
  std::uint8_t* p = out.data();
  WriteF32LE(p, h.feet);
  WriteU32LE(p + 4, h.extra1);
  WriteU32LE(p + 8, h.extra2);
  WriteI32LE(p + 12, h.meaSize);
  WriteI32LE(p + 16, static_cast<std::int32_t>(count));
  WriteI32LE(p + 20, h.nearTexturedLod);
  WriteI32LE(p + 24, h.farTexturedLod);
  std::memcpy(p + 28, h.palette.data(), h.palette.size());
  for (std::size_t i = 0; i < count; ++i) {
    WriteI32LE(p + kMapFixedBytes + 8 * i, h.levelSizes[i].side);
    WriteI32LE(p + kMapFixedBytes + 8 * i + 4, h.levelSizes[i].second);
  }
  if (withTail) {
    std::uint8_t* t = p + kMapFixedBytes + 8 * count;
    WriteU32LE(t, h.flags);
    WriteF32LE(t + 4, h.originLongitude);
    WriteF32LE(t + 8, h.originLatitude);
  }
  return out;
}

const char* MapErrorText(MapError error) {
  switch (error) {
    case MapError::None: return "no error";
    case MapError::TruncatedFixedPart: return "the file is shorter than the 1052-byte fixed part";
    case MapError::NegativeLevelCount: return "the level count is negative";
    case MapError::TruncatedLevelTable: return "the file ends inside the level table";
  }
  return "unknown error";
}

}  // namespace terrain
