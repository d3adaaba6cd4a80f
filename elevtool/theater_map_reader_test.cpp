/*
 * Encodes a known header, writes it to a temporary file, reads it back through ReadTheaterMap and
 * compares the result, the kept fields and the boxes shown. Damaged input is made by cutting the
 * encoded bytes short or overwriting a field, so the tests depend on the byte layout: 1052 bytes
 * up to the end of the palette, eight per level, then a twelve-byte tail.
 */
#include "elevtool/theater_map_reader.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"
#include "terrain/theater_map_header.h"

namespace elevtool {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

// Each level gets its own pair of values, such as 1002 and 52 for level 2, so a mixed-up level or
// pair member shows. Flags of 1 select nine-byte posts.
terrain::TheaterMapHeader Header(int levels) {
  terrain::TheaterMapHeader h;
  h.feet = 256.0f;
  h.meaSize = 3;
  h.levelCount = levels;
  h.nearTexturedLod = 1;
  h.farTexturedLod = 4;
  h.palette[5] = 9;
  for (int i = 0; i < levels; ++i) h.levelSizes.push_back({1000 + i, 50 + i});
  h.flags = 1;
  h.originLongitude = 126.5f;
  h.originLatitude = 36.25f;
  return h;
}

/// Reads `bytes` with the origin seeded to (1, 2).
struct Read {
  bool result;
  TheaterMapInfo info;
  platform::RecordingMessages messages;
  std::string path;  ///< the file read (gone once read)
};
void ReadBytesAsMap(const std::vector<std::uint8_t>& bytes, Read& out) {
  TempDir dir;
  out.path = dir / "theater.map";
  WriteBytes(out.path, bytes);
  // These seeds differ from the header's 126.5 and 36.25, so an origin value that was not read can
  // be recognised.
  out.info.originLongitude = 1.0f;
  out.info.originLatitude = 2.0f;
  out.result = ReadTheaterMap(out.path, out.info, out.messages);
}

TEST(ReadTheaterMap, FullHeaderGivesEveryFieldTheTailAndTheNineByteLayout) {
  Read r;
  ReadBytesAsMap(terrain::EncodeTheaterMapHeader(Header(6), true), r);
  EXPECT_TRUE(r.result);
  EXPECT_TRUE(r.messages.shown.empty());
  EXPECT_EQ(r.info.feet, 256.0f);
  EXPECT_EQ(r.info.meaSize, 3);
  EXPECT_EQ(r.info.levelCount, 6);
  EXPECT_EQ(r.info.farTexturedLod, 4);
  EXPECT_EQ(r.info.palette[5], 9);
  EXPECT_EQ(r.info.levelSizeFirst[5], 1005);
  EXPECT_EQ(r.info.levelSizeSecond[2], 52);
  EXPECT_EQ(r.info.Layout(), terrain::PostLayout::Nine);
  EXPECT_EQ(r.info.originLongitude, 126.5f);
  EXPECT_EQ(r.info.originLatitude, 36.25f);
}

TEST(ReadTheaterMap, MissingOrPartialTailReturnsFalseQuietlyAndKeepsTheOriginNotRead) {
  auto full = terrain::EncodeTheaterMapHeader(Header(6), true);
  struct Case {
    // How much is kept of the tail, which holds flags, longitude and latitude at four bytes each.
    // With 4 the flags word is whole yet still counts as 0; with 8 the longitude is taken and the
    // latitude keeps its seed.
    std::size_t tailBytes;
    float longitude, latitude;
  } cases[] = {{0, 1.0f, 2.0f}, {4, 1.0f, 2.0f}, {8, 126.5f, 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tailBytes);
    Read r;
    ReadBytesAsMap(std::vector<std::uint8_t>(full.begin(), full.end() - 12 + static_cast<long>(c.tailBytes)), r);
    EXPECT_FALSE(r.result);
    EXPECT_TRUE(r.messages.shown.empty());
    EXPECT_TRUE(r.info.tableRead);
    EXPECT_EQ(r.info.flags, 0u);
    EXPECT_EQ(r.info.Layout(), terrain::PostLayout::Seven);
    EXPECT_EQ(r.info.originLongitude, c.longitude);
    EXPECT_EQ(r.info.originLatitude, c.latitude);
    EXPECT_EQ(r.info.levelSizeFirst[4], 1004);
  }
}

TEST(ReadTheaterMap, ShortHeaderNamesTheFieldItEndsIn) {
  auto full = terrain::EncodeTheaterMapHeader(Header(6), true);
  // Most sizes stop one byte short of a field's end: 15 cuts meaSize, which fills bytes 12 to 15.
  // The last one, 1096, ends halfway through the sixth level pair.
  struct Case {
    std::size_t size;
    const char* text;
  } cases[] = {
      {0, "Bad terrain header read (feet)"},
      {3, "Bad terrain header read (feet)"},
      {9, "Bad terrain header read (MEAsize)"},  // extra1/extra2 are not checked on their own
      {15, "Bad terrain header read (MEAsize)"},
      {19, "Bad terrain header read (levels)"},
      {23, "Bad terrain header read (near textured LOD)"},
      {27, "Bad terrain header read (far textured LOD)"},
      {600, "Bad terrain header read (map palette)"},
      {1052, "Bad terrain header read (Level size)"},
      {1052 + 8 * 5 + 4, "Bad terrain header read (Level size)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Read r;
    ReadBytesAsMap(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(c.size)), r);
    EXPECT_FALSE(r.result);
    EXPECT_FALSE(r.info.tableRead);
    // Stops the test before shown[0] is read from an empty list.
    ASSERT_EQ(r.messages.shown.size(), 1u);
    EXPECT_EQ(r.messages.shown[0].caption, "Read Error");
    // The box's own text, then the header's path on a line of its own.
    EXPECT_EQ(r.messages.shown[0].text, std::string(c.text) + "\n" + r.path);
    EXPECT_EQ(r.messages.shown[0].icon, platform::MessageIcon::Error);
  }
}

// Values no run can size a theater from are refused, naming the file and the field.
TEST(ReadTheaterMap, RefusesAFeetThatIsNoFinitePositiveNumberAndANegativeLevelCount) {
  for (float feet : {0.0f, -256.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(feet);
    terrain::TheaterMapHeader h = Header(6);
    h.feet = feet;
    TempDir dir;
    WriteBytes(dir / "theater.map", terrain::EncodeTheaterMapHeader(h, true));
    TheaterMapInfo info;
    platform::RecordingMessages messages;
    EXPECT_FALSE(ReadTheaterMap(dir / "theater.map", info, messages));
    // The file did open; only its content was refused, and the two flags keep these cases apart.
    EXPECT_TRUE(info.opened);
    EXPECT_FALSE(info.tableRead);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Read Error");
    EXPECT_EQ(messages.shown[0].text, dir / "theater.map" + ": feet is not a finite number above 0.");
  }
  auto bytes = terrain::EncodeTheaterMapHeader(Header(6), true);
  // The level count follows four four-byte fields, hence offset 16. Patching the encoded bytes
  // leaves the six level pairs in place.
  terrain::WriteI32LE(bytes.data() + 16, -1);
  Read r;
  ReadBytesAsMap(bytes, r);
  EXPECT_FALSE(r.info.tableRead);
  ASSERT_EQ(r.messages.shown.size(), 1u);
  EXPECT_EQ(r.messages.shown[0].text, "Bad terrain header read (levels)\n" + r.path);
}

// With nine levels the last three pairs are not kept but must still be read over, putting the tail
// at 1052 + 72 = 1124; the latitude proves it was found. With none, the tail directly follows the
// palette.
TEST(ReadTheaterMap, LevelTablesKeepSixLevelsAndTheTailFollowsTheWholeTable) {
  for (int levels : {0, 3, 9}) {
    SCOPED_TRACE(levels);
    Read r;
    ReadBytesAsMap(terrain::EncodeTheaterMapHeader(Header(levels), true), r);
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.info.originLatitude, 36.25f);
    for (int i = 0; i < kLevelTableSize; ++i)
      EXPECT_EQ(r.info.levelSizeFirst[static_cast<std::size_t>(i)], i < levels ? 1000 + i : 0);
  }
}

// A short tail also returns false without a box; `opened` tells the two apart.
TEST(ReadTheaterMap, MissingFileReturnsFalseWithoutAMessage) {
  TempDir dir;
  TheaterMapInfo info;
  platform::RecordingMessages messages;
  EXPECT_FALSE(ReadTheaterMap(dir / "none.map", info, messages));
  EXPECT_FALSE(info.opened);
  EXPECT_TRUE(messages.shown.empty());
}

}  // namespace
}  // namespace elevtool
