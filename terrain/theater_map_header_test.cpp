#include "terrain/theater_map_header.h"

#include <gtest/gtest.h>

namespace terrain {

namespace {
TheaterMapHeader SampleHeader(int levels) {
  TheaterMapHeader h;
  h.feet = 2048.0f;
  h.extra1 = 0x11111111;
  h.extra2 = 0x22222222;
  h.meaSize = 7;
  h.nearTexturedLod = 1;
  h.farTexturedLod = 3;
  for (int i = 0; i < 1024; ++i) h.palette[static_cast<size_t>(i)] = static_cast<std::uint8_t>(i * 7);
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
  EXPECT_EQ(bytes[1052], 1);
  MapParse parse = ParseTheaterMapHeader(bytes);
  ASSERT_TRUE(parse.header);
  EXPECT_EQ(parse.header->flags, 1u);
  EXPECT_TRUE(parse.header->levelSizes.empty());
}

TEST(TheaterMapHeader, MalformedHeadersAreRefused) {
  auto bytes = EncodeTheaterMapHeader(SampleHeader(6), false);
  EXPECT_EQ(ParseTheaterMapHeader(std::span(bytes).first(1051)).error, MapError::TruncatedFixedPart);
  EXPECT_EQ(ParseTheaterMapHeader(std::span(bytes).first(1052 + 47)).error, MapError::TruncatedLevelTable);
  bytes[19] = 0x80;  // levelCount negative
  EXPECT_EQ(ParseTheaterMapHeader(bytes).error, MapError::NegativeLevelCount);
  bytes[19] = 0x7F;  // levelCount huge: the table cannot fit
  EXPECT_EQ(ParseTheaterMapHeader(bytes).error, MapError::TruncatedLevelTable);
}

}  // namespace terrain
