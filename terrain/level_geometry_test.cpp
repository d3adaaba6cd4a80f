/*
 * Checks the derivation of a level's side, the choice of error for many file pairs, and the
 * wording of the messages. The pairs are real files in a temporary directory, since the check
 * works on paths and sizes. Level files hold only filler, because the check looks at their length
 * and never at their posts; the offset tables carry the values that matter.
 */
#include "terrain/level_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"

namespace terrain {
namespace {

// One level pair in brief: the length of the level file and the entries of its table.
struct Pair {
  std::uint64_t levelBytes;
  std::vector<std::uint32_t> entries;
};

// Writes the entries little-endian, as the check reads them.
std::vector<std::uint8_t> OffsetBytes(const std::vector<std::uint32_t>& entries) {
  std::vector<std::uint8_t> bytes(entries.size() * 4);
  for (std::size_t i = 0; i < entries.size(); ++i) WriteU32LE(bytes.data() + 4 * i, entries[i]);
  return bytes;
}

// Block sizes of the two layouts: 256 posts of 9 and of 7 bytes.
constexpr std::uint32_t k9 = 2304, k7 = 1792;

TEST(OffsetTableShape, SidesOfSquareAndOtherSizes) {
  // The sizes lie on and next to squares. 4 x 64 x 64 - 4 bytes are 4095 entries, one short of 64
  // x 64, so the side drops to 63. UINT64_MAX gives 2^62 - 1 entries, whose side is 2^31 - 1: the
  // largest input must neither overflow nor round up to 2^31.
  struct Case {
    std::uint64_t offsetBytes, blocksPerSide;
    bool square;
  } cases[] = {
      {0, 0, true},
      {3, 0, false},            // less than one entry
      {4, 1, true},
      {15, 1, false},           // three entries and a stray 3 bytes
      {16, 2, true},
      {17, 2, false},           // not whole entries
      {32, 2, false},           // 8 entries: the largest square in them is 2 x 2
      {4 * 64 * 64, 64, true},
      {4 * 64 * 64 - 4, 63, false},
      {4ull * 65536 * 65536, 65536, true},
      {4ull * 94906265 * 94906265, 94906265, true},  // where sqrt of a double is one off
      {4ull * 94906265 * 94906265 - 4, 94906264, false},
      {UINT64_MAX, 2147483647, false},
  };
  for (const Case& c : cases) {
    const OffsetTableShape shape = ShapeOfOffsetTable(c.offsetBytes);
    EXPECT_EQ(shape.blocksPerSide, c.blocksPerSide) << c.offsetBytes;
    EXPECT_EQ(shape.square, c.square) << c.offsetBytes;
  }
}

TEST(LevelGeometry, PairsAreCheckedAgainstTheLayoutTheHeaderGives) {
  // badEntry is -1 wherever the error concerns a whole file and not an entry. In the two mismatch
  // cases the length alone rules out the given layout: 4608 % 1792 is 1024, and 3584 % 2304 is
  // 1280. The partial block case has 4609 bytes, which fit neither layout, so the error stays
  // NotWholeBlocks.
  struct Case {
    const char* what;
    Pair pair;
    PostLayout layout;
    GeometryError error;
    int blocksPerSide;
    int badEntry;
  } cases[] = {
      {"9-byte pair, shared blocks", {2 * k9, {k9, 0, 0, k9}}, PostLayout::Nine, GeometryError::None, 2, -1},
      {"7-byte pair", {2 * k7, {0, k7, k7, 0}}, PostLayout::Seven, GeometryError::None, 2, -1},
      {"no blocks at all", {0, {}}, PostLayout::Nine, GeometryError::None, 0, -1},
      {"9-byte files, 7-byte header", {2 * k9, {0, k9, 0, k9}}, PostLayout::Seven, GeometryError::LayoutMismatch, 2, -1},
      {"7-byte files, 9-byte header", {2 * k7, {0, k7, 0, k7}}, PostLayout::Nine, GeometryError::LayoutMismatch, 2, -1},
      // Seven 9-byte blocks are also nine 7-byte ones: with every entry at 0 both fit, and
      // the header's word stands.
      {"fits both layouts", {7 * k9, {0}}, PostLayout::Seven, GeometryError::None, 1, -1},
      {"offset file of 3 entries", {k9, {0, 0, 0}}, PostLayout::Nine, GeometryError::OffsetsNotSquare, 0, -1},
      {"level file with a partial block", {2 * k9 + 1, {0, k9, 0, 0}}, PostLayout::Nine, GeometryError::NotWholeBlocks, 2, -1},
      {"entry between blocks", {3 * k9, {0, 100, 0, 0}}, PostLayout::Nine, GeometryError::MisalignedOffset, 2, 1},
      {"entry past the end", {2 * k9, {0, k9, 2 * k9, 0}}, PostLayout::Nine, GeometryError::OffsetOutside, 2, 2},
      // 4294967040 is a multiple of 2304: only the end of the file stops it.
      {"aligned entry near 4 GiB", {k9, {4294967040u}}, PostLayout::Nine, GeometryError::OffsetOutside, 1, 0},
      {"empty level, one block named", {0, {0}}, PostLayout::Nine, GeometryError::OffsetOutside, 1, 0},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case, so no file of an earlier pair can be picked up.
    testing_support::TempDir dir;
    const std::string level = dir / "terrain/theater.l2";
    testing_support::WriteBytes(level, std::vector<std::uint8_t>(c.pair.levelBytes, 7));
    testing_support::WriteBytes(dir / "terrain/theater.o2", OffsetBytes(c.pair.entries));
    const LevelGeometry g = CheckLevelGeometry(level, c.layout);
    EXPECT_EQ(g.error, c.error) << c.what;
    EXPECT_EQ(g.Ok(), c.error == GeometryError::None) << c.what;
    // A table that is not square ends the check before the side is stored, so there is no side to
    // compare.
    if (c.error != GeometryError::OffsetsNotSquare) {
      EXPECT_EQ(g.blocksPerSide, c.blocksPerSide) << c.what;
    }
    EXPECT_EQ(g.badEntry, c.badEntry) << c.what;
    // Ties the two functions together: there is a message exactly when the check failed. "M"
    // merely stands in the place of the map path.
    EXPECT_EQ(DescribeGeometryError(g, level, c.layout, "M").empty(), g.Ok()) << c.what;
  }
}

TEST(LevelGeometry, MessagesNameTheFilesAndBothLayouts) {
  testing_support::TempDir dir;
  const std::string level = dir / "theater.l1";
  const std::string map = dir / "theater.map";
  testing_support::WriteBytes(level, std::vector<std::uint8_t>(2 * k9));
  // A single entry of 0 is aligned and inside under both layouts, so only the 4608 bytes of the
  // level tell them apart.
  testing_support::WriteBytes(dir / "theater.o1", OffsetBytes({0}));
  LevelGeometry g = CheckLevelGeometry(level, PostLayout::Seven);
  ASSERT_EQ(g.error, GeometryError::LayoutMismatch);
  const std::string mismatch = DescribeGeometryError(g, level, PostLayout::Seven, map);
  for (const std::string& part : {map, level, std::string("7-byte"), std::string("9-byte")})
    EXPECT_NE(mismatch.find(part), std::string::npos) << part << " in " << mismatch;

  // 12 bytes are three entries, which form no square; the message must now name the offset file
  // and not the level.
  testing_support::WriteBytes(dir / "theater.o1", std::vector<std::uint8_t>(12));
  g = CheckLevelGeometry(level, PostLayout::Nine);
  EXPECT_NE(DescribeGeometryError(g, level, PostLayout::Nine, map).find(dir / "theater.o1"), std::string::npos);
}

// Follows the order of the check. With both files absent the level is reported, as it is opened
// first; once an empty level file exists, the missing offset file is reached and named.
TEST(LevelGeometry, MissingFilesAreNamed) {
  testing_support::TempDir dir;
  const std::string level = dir / "theater.l3";
  LevelGeometry g = CheckLevelGeometry(level, PostLayout::Nine);
  EXPECT_EQ(g.error, GeometryError::CannotReadLevel);
  EXPECT_NE(DescribeGeometryError(g, level, PostLayout::Nine, "M").find(level), std::string::npos);
  testing_support::WriteBytes(level, {});
  g = CheckLevelGeometry(level, PostLayout::Nine);
  EXPECT_EQ(g.error, GeometryError::CannotReadOffsets);
  EXPECT_NE(DescribeGeometryError(g, level, PostLayout::Nine, "M").find(dir / "theater.o3"), std::string::npos);
}

}  // namespace
}  // namespace terrain
