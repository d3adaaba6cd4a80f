/*
 * Reads and writes the theater map header: a fixed part, a table of 8 bytes per level, and a tail
 * that may be cut short. ReadTheaterMap loads only the bytes the header can need, hands them to
 * ParseTheaterMapHeader and then checks feet, which the parser itself accepts as it is. Failures
 * travel in MapParse as an error with a field or a system error, and DescribeMapError turns them
 * into text.
 */
#include "terrain/theater_map_header.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/file.h"
#include "platform/fs_path.h"
#include "platform/last_error_report.h"
#include "terrain/byte_order.h"

namespace terrain {

namespace {

// Where each field of the fixed part starts; the level table follows at kMapFixedBytes.
constexpr std::size_t kFieldStart[] = {0, 4, 8, 12, 16, 20, 24, 28};

// The last field that starts at or before the offset wins: 18 gives index 4, LevelCount. The index
// is cast to MapField, so kFieldStart must keep the order of the enumerators.
MapField FieldAt(std::size_t offset) {
  MapField field = MapField::Feet;
  for (std::size_t i = 0; i < std::size(kFieldStart); ++i)
    if (offset >= kFieldStart[i]) field = static_cast<MapField>(i);
  return field;
}

}  // namespace

MapParse ParseTheaterMapHeader(std::span<const std::uint8_t> bytes) {
  MapParse result;
  result.fileBytes = bytes.size();
  if (bytes.size() < kMapFixedBytes) {
    result.error = MapError::TruncatedFixedPart;
    // The size is also the offset of the first missing byte, so this names the first field that is
    // not complete.
    result.field = FieldAt(bytes.size());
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
  // Must come before the cast to size_t below, which would turn a negative count into a huge one.
  if (h.levelCount < 0) {
    result.error = MapError::NegativeLevelCount;
    result.field = MapField::LevelCount;
    return result;
  }
  std::size_t tableEnd = kMapFixedBytes + 8 * static_cast<std::size_t>(h.levelCount);
  if (bytes.size() < tableEnd) {
    result.error = MapError::TruncatedLevelTable;
    result.field = MapField::LevelSizes;
    return result;
  }
  h.levelSizes.resize(static_cast<std::size_t>(h.levelCount));
  for (std::size_t i = 0; i < h.levelSizes.size(); ++i) {
    h.levelSizes[i].side = ReadI32LE(p + kMapFixedBytes + 8 * i);
    h.levelSizes[i].second = ReadI32LE(p + kMapFixedBytes + 8 * i + 4);
  }
  // Bytes past the tail are ignored. Only complete tail fields are read: with 6 bytes there, flags
  // is set and both origins keep their initial values, while tailBytes records the 6.
  h.tailBytes = std::min(bytes.size() - tableEnd, kMapTailBytes);
  if (h.tailBytes >= 4) h.flags = ReadU32LE(p + tableEnd);
  if (h.tailBytes >= 8) h.originLongitude = ReadF32LE(p + tableEnd + 4);
  if (h.tailBytes >= 12) h.originLatitude = ReadF32LE(p + tableEnd + 8);
  // Set only here, so a parse that fails returns no header.
  result.header = std::move(h);
  return result;
}

std::vector<std::uint8_t> EncodeTheaterMapHeader(const TheaterMapHeader& h, bool withTail) {
  // The count written comes from the table itself, not from h.levelCount, so the two cannot
  // disagree in the output.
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
    case MapError::CannotOpen: return "the file cannot be read";
    case MapError::FeetNotPositive: return "feet is not a finite number above 0";
  }
  // Reached only by a value that is none of the cases above.
  return "unknown error";
}

const char* MapFieldName(MapField field) {
  switch (field) {
    case MapField::Feet: return "feet";
    case MapField::Extra1: return "extra1";
    case MapField::Extra2: return "extra2";
    case MapField::MeaSize: return "meaSize";
    case MapField::LevelCount: return "levelCount";
    case MapField::NearTexturedLod: return "nearTexturedLod";
    case MapField::FarTexturedLod: return "farTexturedLod";
    case MapField::Palette: return "palette";
    case MapField::LevelSizes: return "levelSizes";
  }
  return "?";
}

MapParse ReadTheaterMap(const std::string& path) {
  MapParse result;
  auto cannotOpen = [&result](int error) {
    result.error = MapError::CannotOpen;
    // An error of 0 would read as success, so EIO stands in for it.
    result.systemError = error != 0 ? error : EIO;
    return result;
  };
  std::error_code status;
  // Tested first because opening a directory for reading can succeed on POSIX systems. When the
  // path is missing this is false, and OpenRead reports the failure.
  if (std::filesystem::is_directory(platform::FsPath(path), status)) return cannotOpen(EISDIR);
  platform::File file;
  if (!file.OpenRead(path)) return cannotOpen(errno);
  const std::uint64_t fileBytes = std::filesystem::file_size(platform::FsPath(path), status);
  if (status) return cannotOpen(platform::ErrnoOf(status));
  // The fixed part tells how long the table is; nothing past the tail is ever needed, so
  // a huge file named by mistake costs no more than a header.
  // A read that comes short leaves errno: EIO for a file that ended early.
  auto readMore = [&file](std::vector<std::uint8_t>& bytes, std::size_t more) {
    // The bytes held so far start at file offset 0, so their count is also where the next read
    // begins.
    const std::size_t had = bytes.size();
    bytes.resize(had + more);
    return file.ReadAt(had, bytes.data() + had, more) == more;
  };
  std::vector<std::uint8_t> bytes;
  // A file shorter than the fixed part is read whole, and the parser then names the field it ends
  // in.
  if (!readMore(bytes, static_cast<std::size_t>(std::min<std::uint64_t>(fileBytes, kMapFixedBytes))))
    return cannotOpen(errno);
  if (bytes.size() == kMapFixedBytes) {
    const std::int32_t levelCount = ReadI32LE(bytes.data() + 16);
    // Computed in 64 bits, as 8 times a large count overflows 32. A negative count is taken as 0
    // here and left for the parser to reject.
    const std::uint64_t wanted = kMapFixedBytes + 8 * static_cast<std::uint64_t>(std::max(levelCount, 0)) + kMapTailBytes;
    if (!readMore(bytes, static_cast<std::size_t>(std::min(fileBytes, wanted) - kMapFixedBytes)))
      return cannotOpen(errno);
  }
  result = ParseTheaterMapHeader(bytes);
  // The parser saw only the bytes loaded, so the real file size replaces its count for the
  // messages.
  result.fileBytes = fileBytes;
  // Infinity is above 0, hence the separate isfinite test; NaN fails both. The header is dropped
  // so that callers do not get one with an unusable feet.
  if (result.header && !(std::isfinite(result.header->feet) && result.header->feet > 0)) {
    result.header.reset();
    result.error = MapError::FeetNotPositive;
    result.field = MapField::Feet;
  }
  return result;
}

// For a 10-byte file the field is extra2, so the text begins "the file ends inside extra2" and
// goes on to give both sizes.
std::string DescribeMapError(const MapParse& parse) {
  const std::string field = MapFieldName(parse.field);
  const std::string has = "the file has " + std::to_string(parse.fileBytes) + " bytes";
  switch (parse.error) {
    case MapError::None: return MapErrorText(parse.error);
    case MapError::CannotOpen: return platform::SystemErrorText(parse.systemError);
    case MapError::TruncatedFixedPart:
      return "the file ends inside " + field + " (the fixed part is " + std::to_string(kMapFixedBytes) +
             " bytes, " + has + ")";
    case MapError::NegativeLevelCount: return "levelCount is negative";
    case MapError::TruncatedLevelTable: return "the file ends inside levelSizes (" + has + ")";
    case MapError::FeetNotPositive: return "feet is not a finite number above 0";
  }
  return MapErrorText(parse.error);
}

}  // namespace terrain
