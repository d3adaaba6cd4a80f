/*
 * Checks that theater map headers survive encoding and parsing, and that damaged ones are refused
 * with the right error and field. The tests start from SampleHeader, encode it, then cut, patch or
 * lengthen the bytes before handing them to ParseTheaterMapHeader, or to ReadTheaterMap through a
 * file in a temporary directory. Most positions are plain numbers, 1052 for the fixed part plus 8
 * bytes per level plus a 12-byte tail, so a changed layout fails here even if encoder and parser
 * still agree with one another.
 */
#include "terrain/theater_map_header.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/testing/temp_dir.h"

namespace terrain {

namespace {
// Gives the scalar fields and origin values that differ from the struct's defaults, so a field the
// parser skipped cannot pass for one it read. tailBytes stays 0 here, while a parsed full header
// reports 12.
TheaterMapHeader SampleHeader(int levels) {
  TheaterMapHeader h;
  h.feet = 2048.0f;
  h.extra1 = 0x11111111;
  h.extra2 = 0x22222222;
  h.meaSize = 7;
  h.nearTexturedLod = 1;
  h.farTexturedLod = 3;
  // The cast wraps at 256: entry 36 is 252 and entry 37 is 259 - 256 = 3. Neighbouring entries
  // differ, so a palette shifted by one byte is noticed.
  for (int i = 0; i < 1024; ++i) h.palette[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i * 7);
  // Sides halve from 4096, so six levels end at 128, and the second values run from 10 to 15;
  // swapped or reordered entries compare unequal.
  for (int i = 0; i < levels; ++i) h.levelSizes.push_back({4096 >> i, 10 + i});
  h.levelCount = levels;
  h.flags = 1;
  h.originLongitude = 124.5f;
  h.originLatitude = 36.25f;
  return h;
}
}  // namespace

TEST(TheaterMapHeader, FullHeaderRoundTripsAtTheDocumentedOffsets) {
  TheaterMapHeader h = SampleHeader(6);
  auto bytes = EncodeTheaterMapHeader(h, true);
  ASSERT_EQ(bytes.size(), 1052u + 48u + 12u);
  // Four 4-byte fields come before levelCount, hence offset 16, and this is its low byte.
  EXPECT_EQ(bytes[16], 6);                  // levelCount
  EXPECT_EQ(bytes[28 + 1], 7);              // palette starts at 28
  EXPECT_EQ(bytes[1052], 0x00);             // levelSizes[0].side = 4096 = 0x1000
  EXPECT_EQ(bytes[1053], 0x10);
  EXPECT_EQ(bytes[1052 + 48], 1);           // flags right after the table
  MapParse parse = ParseTheaterMapHeader(bytes);
  ASSERT_TRUE(parse.header);
  const TheaterMapHeader& r = *parse.header;
  EXPECT_EQ(r.feet, 2048.0f);
  EXPECT_EQ(r.extra2, 0x22222222u);
  EXPECT_EQ(r.farTexturedLod, 3);
  EXPECT_EQ(r.palette, h.palette);
  EXPECT_EQ(r.levelSizes, h.levelSizes);
  EXPECT_EQ(r.tailBytes, 12u);
  EXPECT_TRUE(r.NinePostLayout());
  EXPECT_EQ(r.originLongitude, 124.5f);
  EXPECT_EQ(r.originLatitude, 36.25f);
}

TEST(TheaterMapHeader, OnlyBitZeroOfFlagsChoosesTheLayout) {
  // The last two values differ in bit 0 alone, which shows that the other 31 bits have no say.
  struct Case {
    std::uint32_t flags;
    PostLayout layout;
  } cases[] = {{0, PostLayout::Seven},          {1, PostLayout::Nine},
               {2, PostLayout::Seven},          {3, PostLayout::Nine},
               {0xFFFFFFFEu, PostLayout::Seven}, {0xFFFFFFFFu, PostLayout::Nine}};
  for (const Case& c : cases) EXPECT_EQ(LayoutOfFlags(c.flags), c.layout) << c.flags;
}

TEST(TheaterMapHeader, TailPresenceDecidesFlagsAndOrigin) {
  auto full = EncodeTheaterMapHeader(SampleHeader(6), true);
  struct Case {
    size_t tail;
    std::uint32_t flags;
    float longitude, latitude;
  } cases[] = {
      {0, 0, 123.0f, 33.84375f},   // no tail: 7-byte posts, default origin
      {4, 1, 123.0f, 33.84375f},   // flags only
      {8, 1, 124.5f, 33.84375f},   // flags and longitude
      {12, 1, 124.5f, 36.25f},
  };
  for (const Case& c : cases) {
    // Cuts the same encoding to 1100, 1104, 1108 or 1112 bytes, so the cases differ in nothing but
    // how much of the tail is left.
    std::vector<std::uint8_t> bytes(full.begin(), full.begin() + static_cast<long>(1052 + 48 + c.tail));
    MapParse parse = ParseTheaterMapHeader(bytes);
    ASSERT_TRUE(parse.header) << c.tail;
    EXPECT_EQ(parse.header->tailBytes, c.tail);
    EXPECT_EQ(parse.header->flags, c.flags) << c.tail;
    EXPECT_EQ(parse.header->originLongitude, c.longitude) << c.tail;
    EXPECT_EQ(parse.header->originLatitude, c.latitude) << c.tail;
  }
}

TEST(TheaterMapHeader, ZeroLevelsPutTheTailAt1052) {
  auto bytes = EncodeTheaterMapHeader(SampleHeader(0), true);
  ASSERT_EQ(bytes.size(), 1064u);
  // With no table, the low byte of flags directly follows the palette.
  EXPECT_EQ(bytes[1052], 1);
  MapParse parse = ParseTheaterMapHeader(bytes);
  ASSERT_TRUE(parse.header);
  EXPECT_EQ(parse.header->flags, 1u);
  EXPECT_TRUE(parse.header->levelSizes.empty());
}

TEST(TheaterMapHeader, MalformedHeadersAreRefused) {
  auto bytes = EncodeTheaterMapHeader(SampleHeader(6), false);
  EXPECT_EQ(ParseTheaterMapHeader(std::span(bytes).first(1051)).error, MapError::TruncatedFixedPart);
  // One byte short of the 48 that six entries need.
  EXPECT_EQ(ParseTheaterMapHeader(std::span(bytes).first(1052 + 47)).error, MapError::TruncatedLevelTable);
  // Byte 19 is the high byte of the little-endian count, so 6 becomes 0x80000006, negative as a
  // signed value.
  bytes[19] = 0x80;  // levelCount negative
  EXPECT_EQ(ParseTheaterMapHeader(bytes).error, MapError::NegativeLevelCount);
  // The count is now 0x7F000006, whose table would take about 17 billion bytes, more than 32 bits
  // can express.
  bytes[19] = 0x7F;  // levelCount huge: the table cannot fit
  EXPECT_EQ(ParseTheaterMapHeader(bytes).error, MapError::TruncatedLevelTable);
}

}  // namespace terrain

namespace terrain {

// Reading the file names the field a short or bad header fails in, and reads no more of a
// huge file than a header can hold.
TEST(TheaterMapFile, ReadingRefusesWhatCannotBeAHeaderNamingTheField) {
  testing_support::TempDir dir;
  const std::string path = dir / "theater.map";
  const auto whole = EncodeTheaterMapHeader(SampleHeader(6), true);
  // The lengths end inside a chosen field: 10 in extra2 (bytes 8 to 11), 18 in levelCount (16 to
  // 19), 500 in the palette (28 to 1051), 1072 in the third table entry.
  struct Case {
    std::size_t keep;  // bytes of the encoded header kept
    float feet;
    MapError error;
    MapField field;
  } cases[] = {
      {whole.size(), 2048.0f, MapError::None, MapField::Feet},
      {1052 + 48, 2048.0f, MapError::None, MapField::Feet},  // no tail: fine for the reader
      {0, 2048.0f, MapError::TruncatedFixedPart, MapField::Feet},
      {10, 2048.0f, MapError::TruncatedFixedPart, MapField::Extra2},
      {18, 2048.0f, MapError::TruncatedFixedPart, MapField::LevelCount},
      {500, 2048.0f, MapError::TruncatedFixedPart, MapField::Palette},
      {1052 + 20, 2048.0f, MapError::TruncatedLevelTable, MapField::LevelSizes},
      {whole.size(), std::numeric_limits<float>::quiet_NaN(), MapError::FeetNotPositive, MapField::Feet},
      {whole.size(), std::numeric_limits<float>::infinity(), MapError::FeetNotPositive, MapField::Feet},
      {whole.size(), 0.0f, MapError::FeetNotPositive, MapField::Feet},
      {whole.size(), -1.0f, MapError::FeetNotPositive, MapField::Feet},
  };
  for (const Case& c : cases) {
    TheaterMapHeader h = SampleHeader(6);
    h.feet = c.feet;
    auto bytes = EncodeTheaterMapHeader(h, true);
    bytes.resize(c.keep);
    testing_support::WriteBytes(path, bytes);
    const MapParse parse = ReadTheaterMap(path);
    EXPECT_EQ(parse.error, c.error) << c.keep << " " << c.feet;
    EXPECT_EQ(parse.header.has_value(), c.error == MapError::None) << c.keep;
    EXPECT_EQ(parse.fileBytes, c.keep);
    // The field has a meaning only beside an error, so the successful cases' Feet is a filler.
    if (c.error != MapError::None) {
      EXPECT_EQ(parse.field, c.field) << c.keep << " " << DescribeMapError(parse);
      EXPECT_NE(DescribeMapError(parse).find(MapFieldName(c.field)), std::string::npos) << DescribeMapError(parse);
    }
  }
  EXPECT_EQ(ReadTheaterMap(dir / "absent.map").error, MapError::CannotOpen);
  // Some systems let a directory be opened and fail at the first read; both outcomes must give
  // CannotOpen.
  EXPECT_EQ(ReadTheaterMap(dir.Path().string()).error, MapError::CannotOpen);  // a directory
}

TEST(TheaterMapFile, TrailingBytesPastTheTailAreNotRead) {
  testing_support::TempDir dir;
  const std::string path = dir / "theater.map";
  auto bytes = EncodeTheaterMapHeader(SampleHeader(6), true);
  bytes.resize(bytes.size() + 1000000, 0xEE);
  testing_support::WriteBytes(path, bytes);
  const MapParse parse = ReadTheaterMap(path);
  ASSERT_TRUE(parse.header);
  // The surplus must not be counted as tail, yet fileBytes below still reports the whole 1001112
  // bytes.
  EXPECT_EQ(parse.header->tailBytes, kMapTailBytes);
  EXPECT_EQ(parse.header->originLatitude, 36.25f);
  EXPECT_EQ(parse.fileBytes, bytes.size());
}

}  // namespace terrain
