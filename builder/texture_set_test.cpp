/*
 * Checks the texture.bin reader, the catalogue built from it and the archive reader against files
 * written to temporary folders. TextureBin lays out a texture description byte by byte, so a test
 * can declare a total that differs from the tiles it writes, cut the file short or overwrite a
 * count. The catalogue tests hand the set that was read to RebuildCatalogue and look records up by
 * id. The archive tests write small zips, some patched so that their headers contradict their
 * data; outside Windows those are also read in a forked child to measure peak memory.
 */
#include "builder/texture_set.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstring>
#include <set>

#include "builder/builder_test_support.h"
#include "terrain/byte_order.h"

namespace builder {

using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// A tile to be written. The counts also fix how many area and path records follow it, so the bytes
// agree with themselves unless a test patches them afterwards.
struct TileSpec {
  std::string name;  // written NUL-padded to 20 bytes (cut at 20)
  int areas = 0;
  int paths = 0;
};

// texture.bin bytes: setCount, totalTiles, then each set's tileCount, terrainType, tiles.
std::vector<std::uint8_t> TextureBin(std::int32_t totalTiles, const std::vector<std::vector<TileSpec>>& sets) {
  std::vector<std::uint8_t> bytes;
  auto i32 = [&](std::int32_t v) {
    std::uint8_t b[4];
    terrain::WriteI32LE(b, v);
    bytes.insert(bytes.end(), b, b + 4);
  };
  i32(static_cast<std::int32_t>(sets.size()));
  // The declared total is written as given and not derived from the sets, because some tests need
  // the two to disagree.
  i32(totalTiles);
  for (std::size_t s = 0; s < sets.size(); ++s) {
    i32(static_cast<std::int32_t>(sets[s].size()));
    // Terrain types are 1 for the first set, 2 for the second and so on, so a tile's copy shows
    // which set it was read from.
    bytes.push_back(static_cast<std::uint8_t>(s + 1));
    for (const TileSpec& tile : sets[s]) {
      std::uint8_t name[20] = {};
      std::memcpy(name, tile.name.data(), std::min<std::size_t>(20, tile.name.size()));
      bytes.insert(bytes.end(), name, name + 20);
      i32(tile.areas);
      i32(tile.paths);
      // An area record is four 32-bit values and a path record six, so a tile with 1 area and 2
      // paths takes 28 + 16 + 48 = 92 bytes.
      for (int a = 0; a < tile.areas * 4; ++a) i32(a);
      for (int p = 0; p < tile.paths * 6; ++p) i32(p);
    }
  }
  return bytes;
}

// The zip `bytes` with the first member's fields at `local` (in its local header) and
// `central` (in its central directory entry) set to `value`.
std::vector<std::uint8_t> WithFirstMemberField(std::vector<std::uint8_t> bytes, std::size_t local,
                                               std::size_t central, std::uint32_t value) {
  // The first local header starts at byte 0 of the zip, so an offset within the header is also the
  // offset within the file.
  terrain::WriteU32LE(bytes.data() + local, value);
  // The central directory comes after the members' data, so its place depends on their sizes. The
  // first entry signature found is taken as the first member's, and the search stops there to
  // leave later entries as they were.
  for (std::size_t at = 0; at + 4 <= bytes.size(); ++at)
    if (terrain::ReadU32LE(bytes.data() + at) == 0x02014b50u) {
      terrain::WriteU32LE(bytes.data() + at + central, value);
      break;
    }
  return bytes;
}

#ifndef _WIN32
// What reading `name` from the archive at `path` gave, read in a child process so that its
// peak memory can be told apart from the rest of the tests'.
struct ChildRead {
  // These defaults are the opposite of what a damaged member must give, so a child that could not
  // start or report fails the checks made for such members.
  bool ok = true;
  bool empty = false;
  long peakGrowthKib = -1;
};
// The child sends three numbers through a pipe and leaves by _exit, so it never returns into the
// test runner or runs its exit handlers. When the pipe or the fork fails, the defaults come back.
ChildRead ReadMemberInChild(const std::string& path, const std::string& name) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    TextureArchive archive;
    // Starts non-empty, so an empty vector afterwards means that ReadArchiveMember cleared it; if
    // opening fails, the 1 stays.
    std::vector<std::uint8_t> data{1};
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    bool ok = archive.OpenArchive(path) && archive.ReadArchiveMember(name, data);
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is a high-water mark, so the difference is how far the peak rose during the read
    // and not what is still in use.
    long report[3] = {ok, data.empty(), after.ru_maxrss - before.ru_maxrss};
    ssize_t written = ::write(fds[1], report, sizeof report);
    ::_exit(written == sizeof report ? 0 : 1);
  }
  ::close(fds[1]);
  long report[3] = {};
  ChildRead result;
  // The parent has closed its own write end by now; otherwise a child that died without writing
  // would leave this read waiting for ever. A short read keeps the defaults.
  if (pid > 0 && ::read(fds[0], report, sizeof report) == sizeof report)
    result = {report[0] != 0, report[1] != 0, report[2]};
  ::close(fds[0]);
  // Reaps the child so that it does not stay behind as a zombie.
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  return result;
}
#endif

// Copies ids and names only: a record owns its thumbnail through a unique_ptr and cannot be copied
// whole.
std::vector<std::pair<std::int32_t, std::string>> Rows(const TextureCatalogue& catalogue) {
  std::vector<std::pair<std::int32_t, std::string>> rows;
  for (const TextureRecord& record : catalogue.Records()) rows.emplace_back(record.tileId, record.name);
  return rows;
}

}  // namespace

TEST(DefaultTextureCatalogue, HoldsTheBuiltInRowsInIdOrder) {
  auto rows = DefaultTextureCatalogue();
  ASSERT_EQ(rows.size(), 1051u);
  struct Spot {
    std::size_t row;
    std::int32_t id;
    const char* name;
  };
  // The spots around the end of a set show the gaps in the ids. Set 0 has 15 tiles, so row 14 has
  // id 14 but row 15 starts set 1 at 1 x 16 = 16. The last row is 109 x 16 + 5 = 1749.
  for (const Spot& spot : {Spot{0, 0, "HCOST00F.pcx"}, Spot{14, 14, "HCOST009.pcx"}, Spot{15, 16, "HCOST043.pcx"},
                           Spot{23, 32, "HCOST76B.pcx"}, Spot{39, 49, "HFARMD97.pcx"},
                           Spot{1050, 1749, "HBASE395.pcx"}}) {
    EXPECT_EQ(rows[spot.row].tileId, spot.id) << spot.row;
    EXPECT_STREQ(rows[spot.row].name, spot.name) << spot.row;
  }
  // 110 sets of 1 to 16 tiles, positions from 0 without gaps, names "H" + code + ".pcx".
  std::set<std::int32_t> sets;
  std::int32_t previous = -1;
  for (const DefaultTextureRow& row : rows) {
    const std::int32_t set = row.tileId / 16, position = row.tileId % 16;
    // insert tells whether the set number is new: a new set must start at position 0, a known one
    // must go on from the row before.
    if (sets.insert(set).second) {
      EXPECT_EQ(position, 0) << row.tileId;
    } else {
      EXPECT_EQ(row.tileId, previous + 1);
    }
    previous = row.tileId;
    ASSERT_EQ(std::strlen(row.name), 12u) << row.tileId;
    EXPECT_EQ(row.name[0], 'H');
    EXPECT_STREQ(row.name + 8, ".pcx");
  }
  // With ids from 0, 110 distinct set numbers of which the largest is 109 leave none out.
  EXPECT_EQ(sets.size(), 110u);
  EXPECT_EQ(*sets.rbegin(), 109);
}

TEST(TextureSet, CatalogueComesFromTheFileOnlyWhenItDeclaresTiles) {
  struct Case {
    const char* what;
    std::int32_t totalTiles;
    std::vector<std::vector<TileSpec>> sets;
    std::size_t records;
    // -1 when no record is expected, which skips the look at the front of an empty catalogue.
    std::int32_t firstId;
  };
  // The total only chooses the source. Above 0 the records come from the sets, however many tiles
  // those hold: 5 declared over no sets gives no records, and 2 declared over three tiles gives 3.
  const std::vector<Case> cases = {
      {"no sets, no tiles: the default rows", 0, {}, 1051, 0},
      {"no sets, 5 declared tiles: empty", 5, {}, 0, -1},
      {"sets present, total 0: the default rows", 0, {{{"HA.pcx"}, {"HB.pcx"}}}, 1051, 0},
      {"negative total: the default rows", -3, {{{"HA.pcx"}}}, 1051, 0},
      {"file tiles in file order", 2, {{{"HA.pcx"}}, {{"HB.pcx"}, {"HC.pcx", 2, 1}}}, 3, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteBytes(dir / "texture.bin", TextureBin(c.totalTiles, c.sets));
    TextureSet set;
    ASSERT_TRUE(ReadTextureSet(dir / "texture.bin", set)) << c.what;
    TextureCatalogue catalogue;
    catalogue.RebuildCatalogue(set);
    EXPECT_EQ(catalogue.Size(), c.records) << c.what;
    if (c.firstId >= 0) {
      EXPECT_EQ(catalogue.Records().front().tileId, c.firstId) << c.what;
    }
    // Id 0 is both the first default row and the first tile of the first set, so it is found
    // whenever there are records.
    EXPECT_EQ(catalogue.FindTextureRecord(0) != nullptr, c.records > 0) << c.what;
  }
}

TEST(TextureSet, TileIdsFollowSetAndPositionAndOverflowIntoTheNextSet) {
  std::vector<TileSpec> seventeen;
  // Positions run from 0 to 16, one more than the 16 ids between the starts of two sets, so
  // H16.pcx and HNEXT0.pcx both get id 16.
  for (int p = 0; p < 17; ++p) seventeen.push_back({"H" + std::to_string(p) + ".pcx"});
  TempDir dir;
  WriteBytes(dir / "texture.bin",
             TextureBin(20, {seventeen, {{"HNEXT0.pcx"}, {"HNEXT1.pcx"}, {"HNEXT2.pcx", 1, 1}}}));
  TextureSet set;
  ASSERT_TRUE(ReadTextureSet(dir / "texture.bin", set));
  ASSERT_EQ(set.sets.size(), 2u);
  EXPECT_EQ(set.sets[1].tiles[2].tileId, 18);
  EXPECT_EQ(set.sets[1].tiles[2].terrainType, 2);
  EXPECT_EQ(set.sets[0].tiles[16].tileId, 16);  // the 17th tile takes the next set's first id
  TextureCatalogue catalogue;
  catalogue.RebuildCatalogue(set);
  ASSERT_NE(catalogue.FindTextureRecord(16), nullptr);
  EXPECT_EQ(catalogue.FindTextureRecord(16)->name, "H16.pcx");  // first in catalogue order wins
  EXPECT_EQ(catalogue.FindTextureRecord(18)->name, "HNEXT2.pcx");
  // Set 1 ends at position 2, so 1 x 16 + 3 belongs to no tile.
  EXPECT_EQ(catalogue.FindTextureRecord(19), nullptr);
}

TEST(TextureSet, NameIsCutAtTheFirstNulOrTakesAllTwentyBytes) {
  TempDir dir;
  // The first name fills the field and leaves no room for a NUL. The explicit length of 5 keeps
  // the NUL and the letters after it in the second string, which a plain literal would lose.
  WriteBytes(dir / "texture.bin", TextureBin(2, {{{"ABCDEFGHIJKLMNOPQRST"}, {std::string("AB\0CD", 5)}}}));
  TextureSet set;
  ASSERT_TRUE(ReadTextureSet(dir / "texture.bin", set));
  EXPECT_EQ(set.sets[0].tiles[0].name, "ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(set.sets[0].tiles[1].name, "AB");
}

TEST(TextureSet, EveryFileThatEndsInsideARecordFailsAndTrailingBytesAreIgnored) {
  // Tiles with and without records and an empty set between two filled ones vary what a cut can
  // hit. The file is 8 + 125 + 5 + 57 = 195 bytes long, so sizes 0 to 194 are tried.
  const auto whole = TextureBin(3, {{{"HA.pcx", 1, 2}, {"HB.pcx"}}, {}, {{"HC.pcx", 0, 1}}});
  for (std::size_t size = 0; size < whole.size(); ++size) {
    TempDir dir;
    WriteBytes(dir / "texture.bin", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<long>(size)));
    TextureSet set;
    std::string why;
    EXPECT_FALSE(ReadTextureSet(dir / "texture.bin", set, &why)) << "size " << size;
    EXPECT_FALSE(why.empty());
    // Sets that were complete before the cut must not be left behind either.
    EXPECT_TRUE(set.sets.empty()) << "size " << size;
  }
  TempDir dir;
  auto longer = whole;
  longer.insert(longer.end(), {1, 2, 3});
  WriteBytes(dir / "texture.bin", longer);
  TextureSet set;
  EXPECT_TRUE(ReadTextureSet(dir / "texture.bin", set));
  EXPECT_EQ(set.sets.size(), 3u);
}

TEST(TextureSet, NegativeAndImpossibleCountsFailWithoutAllocatingForThem) {
  auto patched = [](std::size_t at, std::int32_t value) {
    auto bytes = TextureBin(1, {{{"HA.pcx", 1, 1}}});
    terrain::WriteI32LE(bytes.data() + at, value);
    return bytes;
  };
  // The file header takes 8 bytes, the set's count and terrain type 5 more, and the name 20, which
  // puts the area count at 33 and the path count at 37. The total at byte 4 is not patched because
  // a negative one is accepted.
  const std::size_t tileCountAt = 8, areaCountAt = 8 + 5 + 20, pathCountAt = areaCountAt + 4;
  // 0x7FFFFFFF areas of 16 bytes do not fit in 32 bits, so comparing such a claim with the bytes
  // left needs wider arithmetic or a division.
  for (auto bytes : {patched(0, -1), patched(0, 0x7FFFFFFF), patched(tileCountAt, -2), patched(tileCountAt, 0x7FFFFFFF),
                     patched(areaCountAt, -1), patched(areaCountAt, 0x7FFFFFFF), patched(pathCountAt, -1),
                     patched(pathCountAt, 0x7FFFFFFF)}) {
    TempDir dir;
    WriteBytes(dir / "texture.bin", bytes);
    TextureSet set;
    EXPECT_FALSE(ReadTextureSet(dir / "texture.bin", set));
  }
}

TEST(TextureSet, AMissingFileLeavesTheSetAsItWas) {
  TempDir dir;
  WriteBytes(dir / "texture.bin", TextureBin(1, {{{"HA.pcx"}}}));
  TextureSet set;
  ASSERT_TRUE(ReadTextureSet(dir / "texture.bin", set));
  // Failing to open touches nothing, unlike a failure while parsing, which empties the set.
  EXPECT_FALSE(ReadTextureSet(dir / "missing.bin", set));
  ASSERT_EQ(set.sets.size(), 1u);
  EXPECT_EQ(set.sets[0].tiles[0].name, "HA.pcx");
}

TEST(TextureCatalogue, ANewCatalogueHoldsTheDefaultRowsWithoutThumbnails) {
  TextureCatalogue catalogue;
  EXPECT_EQ(Rows(catalogue).size(), 1051u);
  // 49 is 3 x 16 + 1, the second tile of set 3.
  ASSERT_NE(catalogue.FindTextureRecord(49), nullptr);
  EXPECT_EQ(catalogue.FindTextureRecord(49)->name, "HFARMD97.pcx");
  EXPECT_EQ(catalogue.FindTextureRecord(49)->thumbnail, nullptr);
  EXPECT_EQ(catalogue.FindTextureRecord(15), nullptr);  // set 0 has 15 tiles
  EXPECT_EQ(catalogue.FindTextureRecord(1750), nullptr);
}

TEST(TextureArchive, ReadsMembersWithoutRegardToCaseAndEmptyOnes) {
  TempDir dir;
  ASSERT_TRUE(builder_test::WriteZip(dir / "texture.zip", {{"TBASE395.pcx", {1, 2, 3}}, {"Empty.pcx", {}}}));
  TextureArchive archive;
  // Starts non-empty to show that a failing read clears it.
  std::vector<std::uint8_t> data{9};
  EXPECT_FALSE(archive.ReadArchiveMember("TBASE395.pcx", data));  // nothing open yet
  EXPECT_TRUE(data.empty());
  ASSERT_TRUE(archive.OpenArchive(dir / "texture.zip"));
  EXPECT_TRUE(archive.ReadArchiveMember("tbase395.PCX", data));
  EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3}));
  // An empty member leaves the same empty vector as a failure, so only the return value tells them
  // apart.
  EXPECT_TRUE(archive.ReadArchiveMember("EMPTY.pcx", data));
  EXPECT_TRUE(data.empty());
  EXPECT_FALSE(archive.ReadArchiveMember("TBASE396.pcx", data));
  EXPECT_TRUE(archive.ReadArchiveMember("TBASE395.pcx", data));  // still usable after a miss
}

TEST(TextureArchive, ReopeningReadsFromTheSecondArchiveOnly) {
  TempDir dir;
  ASSERT_TRUE(builder_test::WriteZip(dir / "first.zip", {{"A.pcx", {1}}}));
  ASSERT_TRUE(builder_test::WriteZip(dir / "second.zip", {{"B.pcx", {2}}}));
  TextureArchive archive;
  ASSERT_TRUE(archive.OpenArchive(dir / "first.zip"));
  ASSERT_TRUE(archive.OpenArchive(dir / "second.zip"));
  std::vector<std::uint8_t> data;
  EXPECT_FALSE(archive.ReadArchiveMember("A.pcx", data));
  EXPECT_TRUE(archive.ReadArchiveMember("B.pcx", data));
  EXPECT_EQ(data, std::vector<std::uint8_t>{2});
  WriteBytes(dir / "not.zip", {'n', 'o', 't', ' ', 'a', ' ', 'z', 'i', 'p'});
  // The open archive is closed before the new path is tried, so a failed open leaves none open and
  // B.pcx can no longer be read.
  EXPECT_FALSE(archive.OpenArchive(dir / "not.zip"));
  EXPECT_FALSE(archive.IsOpen());
  EXPECT_FALSE(archive.ReadArchiveMember("B.pcx", data));
}

TEST(TextureArchive, AMemberWhoseHeaderDisagreesWithItsDataIsUnreadableAndCostsNoClaimedMemory) {
  TempDir dir;
  ASSERT_TRUE(builder_test::WriteZip(dir / "good.zip", {{"TFIRST.pcx", {1, 2, 3, 4, 5, 6}}, {"TNEXT.pcx", {7, 8}}}));
  const std::vector<std::uint8_t> good = testing_support::ReadBytes(dir / "good.zip");
  // Offsets within a local header and a central directory entry. Each patch sets both copies of a
  // field, so the headers agree with each other and only the data can reveal the false value.
  constexpr std::size_t kLocalCrc = 14, kCentralCrc = 16, kLocalSize = 22, kCentralSize = 24;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> zip;
  } cases[] = {
      {"claims 4 GiB", WithFirstMemberField(good, kLocalSize, kCentralSize, 0xFFFFFFF0u)},
      {"claims 2 bytes of 6", WithFirstMemberField(good, kLocalSize, kCentralSize, 2)},
      {"wrong CRC", WithFirstMemberField(good, kLocalCrc, kCentralCrc, 0x01234567u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(dir / "texture.zip", c.zip);
#ifndef _WIN32
    // The peak is measured in a forked child, which Windows cannot make.
    ChildRead read = ReadMemberInChild(dir / "texture.zip", "TFIRST.pcx");
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.empty);
    // A child that did not report would show its default of -1 here.
    EXPECT_GE(read.peakGrowthKib, 0);
    // Linux counts ru_maxrss in KiB, so the limit is 64 MiB against a claim of almost 4 GiB.
    EXPECT_LT(read.peakGrowthKib, 64 * 1024);  // far below the claim
#endif
    TextureArchive archive;
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(archive.OpenArchive(dir / "texture.zip"));
    EXPECT_FALSE(archive.ReadArchiveMember("TFIRST.pcx", data));
    EXPECT_TRUE(archive.ReadArchiveMember("TNEXT.pcx", data));  // the archive stays usable
    EXPECT_EQ(data, (std::vector<std::uint8_t>{7, 8}));
  }
#ifndef _WIN32
  ChildRead whole = ReadMemberInChild(dir / "good.zip", "TFIRST.pcx");
  EXPECT_TRUE(whole.ok && !whole.empty);
#else
  // Without a child the intact archive is read in this process, where the bytes themselves can be
  // compared.
  TextureArchive archive;
  std::vector<std::uint8_t> data;
  ASSERT_TRUE(archive.OpenArchive(dir / "good.zip"));
  EXPECT_TRUE(archive.ReadArchiveMember("TFIRST.pcx", data));
  EXPECT_EQ(data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
#endif
}

}  // namespace builder
