/*
 * Makes theaters in temporary directories and reads the files back by other routes than the
 * writer: the level reader, the header parser, minizip and a PCX decoder written here. The
 * expected values come from the relief, tile and palette functions, called again in the test with
 * the same block count and seed. The helpers at the top build the options, make the theater and
 * decode its files, and the tests compare the results. Two tests skip the disk and check the
 * relief and the PCX encoder directly. The last three run the make-theater program and judge it by
 * exit code, printed text and files.
 */
#include "tools/theater_fixture.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

#include "platform/testing/program_run.h"
#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"
#include "terrain/level_paths.h"
#include "terrain/level_reader.h"
#include "terrain/theater_map_header.h"
#include "tools/fixture_relief.h"
#include "tools/fixture_textures.h"

namespace fixtures {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// Leaves withTail on and allLevels off, so a test gets level 2 alone unless it changes the result
// before calling Make. The default seed of 5 differs from the struct's own default of 1.
MakeTheaterOptions Options(const TempDir& dir, int blocks, int layout, std::uint32_t seed = 5) {
  MakeTheaterOptions options;
  options.dir = dir.Path().string();
  options.blocks = blocks;
  options.layout = layout;
  options.seed = seed;
  return options;
}

// ASSERT_TRUE returns from the function it stands in, which must therefore return void. A failure
// here is fatal only to this helper: the calling test goes on to its next statement.
void Make(const MakeTheaterOptions& options) {
  std::string error;
  ASSERT_TRUE(MakeTheater(options, &error)) << error;
}

std::set<std::uint32_t> TileIds() {
  std::set<std::uint32_t> ids;
  for (const FixtureTile& tile : FixtureTiles()) ids.insert(tile.tileId);
  return ids;
}

// Every post of `level` read back through the level reader equals the relief's post.
void ExpectLevelMatchesRelief(const MakeTheaterOptions& options, int level) {
  // Names the level and layout in each failure below, since one test calls this for many
  // combinations.
  SCOPED_TRACE("level " + std::to_string(level) + ", layout " + std::to_string(options.layout));
  // Must get the same block count and seed as the theater on disk; the relief is computed anew
  // from them, not read from a file.
  TheaterRelief relief(options.blocks, options.seed);
  terrain::LevelReader reader;
  ASSERT_TRUE(reader.Open(terrain::LevelPath(options.dir, level), platform::MapMode::ReadOnly));
  // The layout comes from the options, not from theater.map, so this helper says nothing about the
  // header's flag. HeaderCarriesLayoutFlagAndLevelSizes covers that.
  reader.SetLayout(options.layout == 9 ? terrain::PostLayout::Nine : terrain::PostLayout::Seven);
  ASSERT_EQ(reader.BlocksPerSide(), LevelBlocks(options.blocks, level));
  ASSERT_FALSE(reader.FirstBadBlock());
  int posts = reader.PostsPerSide();
  int mismatches = 0;
  // Both loops stop after five mismatches. Level 0 of a 12-block theater has 768 x 768 posts, and
  // one wrong offset could otherwise print a failure for each of them.
  for (int y = 0; y < posts && mismatches < 5; ++y)
    for (int x = 0; x < posts && mismatches < 5; ++x) {
      terrain::TerrainPost post;
      ASSERT_TRUE(reader.ReadPost(x, y, post));
      if (!(post == relief.Post(level, x, y))) {
        ++mismatches;
        ADD_FAILURE() << "post " << x << "," << y;
      }
    }
}

// A PCX decoder of our own; `runFrom` is the smallest byte that starts a run (0xC0 in
// the common reading, 0xC1 for readers that take 0xC0 as a pixel). Empty when the data
// runs out.
std::vector<std::uint8_t> DecodePcxRows(const std::vector<std::uint8_t>& pcx, int runFrom) {
  // The header's corners are inclusive, hence the + 1: 0 to 15 is 16 pixels. The header is read
  // without a length check, so callers must pass at least its 128 bytes.
  int width = terrain::ReadI16LE(&pcx[8]) - terrain::ReadI16LE(&pcx[4]) + 1;
  int height = terrain::ReadI16LE(&pcx[10]) - terrain::ReadI16LE(&pcx[6]) + 1;
  // Bytes per stored line, which may exceed the width because of padding. It must not be less than
  // the width, as the copy at the end of each row takes width bytes from it.
  int line = terrain::ReadI16LE(&pcx[66]);
  std::vector<std::uint8_t> pixels;
  std::size_t at = 128;
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> row;
    // Rows are decoded one by one until they hold a full line, padding included, so a run has to
    // end with its line.
    while (static_cast<int>(row.size()) < line) {
      if (at >= pcx.size()) return {};
      std::uint8_t b = pcx[at++];
      if (b >= runFrom) {
        if (at >= pcx.size()) return {};
        // The low six bits are the run length, so 0xC5 repeats the next byte 5 times and 63 is the
        // longest run. With runFrom 0xC0, a byte 0xC0 is a run of zero: it adds nothing but still
        // consumes the byte after it.
        row.insert(row.end(), b & 0x3F, pcx[at++]);
      } else {
        row.push_back(b);
      }
    }
    if (static_cast<int>(row.size()) != line) return {};  // a run crossed the line end
    // Drops the padding, so the result is exactly width x height bytes and compares directly with
    // the source pixels.
    pixels.insert(pixels.end(), row.begin(), row.begin() + width);
  }
  return pixels;
}

// found turns true only after a complete read. Check it before using bytes, which may already be
// sized when the read came up short.
struct ZipMember {
  bool found = false;
  std::vector<std::uint8_t> bytes;
};

ZipMember ReadMember(unzFile zip, const std::string& name) {
  ZipMember member;
  if (unzLocateFile(zip, name.c_str(), 1) != UNZ_OK) return member;  // exact case
  unz_file_info info;
  if (unzGetCurrentFileInfo(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return member;
  if (unzOpenCurrentFile(zip) != UNZ_OK) return member;
  member.bytes.resize(info.uncompressed_size);
  int got = unzReadCurrentFile(zip, member.bytes.data(), static_cast<unsigned>(member.bytes.size()));
  unzCloseCurrentFile(zip);
  // minizip returns the number of bytes read, or a negative code on error, so this one comparison
  // rejects both a short read and a failed one.
  member.found = got == static_cast<int>(member.bytes.size());
  return member;
}

// Names and ids of texture.bin, read by its layout; a failure of the test when the file
// is malformed or holds anything after its sets.
std::vector<std::pair<std::uint32_t, std::string>> ReadTextureBin(const std::string& path) {
  std::vector<std::uint8_t> bin = ReadBytes(path);
  std::vector<std::pair<std::uint32_t, std::string>> tiles;
  std::size_t at = 0;
  bool ok = true;
  // Steps over n bytes and returns their start, or null once the file has run out. ok never turns
  // true again, so after the first failure each later call returns null too, and callers need no
  // check of their own before going on.
  auto take = [&](std::size_t n) {
    ok = ok && at + n <= bin.size();
    const std::uint8_t* p = ok ? &bin[at] : nullptr;
    at += n;
    return p;
  };
  // Gives 0 after a failure, so a count read past the end makes its loop do nothing.
  auto i32 = [&]() {
    const std::uint8_t* p = take(4);
    return p ? terrain::ReadI32LE(p) : 0;
  };
  int sets = i32();
  int total = i32();
  for (int s = 0; ok && s < sets; ++s) {
    int count = i32();
    take(1);  // terrainType
    for (int p = 0; ok && p < count; ++p) {
      const std::uint8_t* raw = take(20);
      if (!raw) break;
      std::string name(reinterpret_cast<const char*>(raw), 20);
      // The name field is 20 bytes, padded with NULs. A name that fills it has no NUL, find
      // returns npos, and min keeps all 20 characters.
      name.resize(std::min(name.find('\0'), name.size()));
      int areas = i32();
      int paths = i32();
      // Has to come before the casts below: a negative count would become a huge size_t, but with
      // ok already false take reads nothing.
      ok = ok && areas >= 0 && paths >= 0;
      take(16 * static_cast<std::size_t>(areas) + 24 * static_cast<std::size_t>(paths));
      // The id is the set's index times 16 plus the position in the set, so tile 3 of set 2 has id
      // 35. Level posts refer to tiles by this number.
      tiles.emplace_back(static_cast<std::uint32_t>(s * 16 + p), name);
    }
  }
  EXPECT_TRUE(ok) << path << " ends early or has a negative count";
  // Fails on trailing bytes as well as on missing ones, because take advances the position even
  // when it returns null.
  EXPECT_EQ(at, bin.size()) << "texture.bin holds exactly its sets";
  EXPECT_EQ(total, static_cast<int>(tiles.size()));
  return tiles;
}

}  // namespace

TEST(MakeTheater, LevelTwoReadsBackPostForPostInBothLayouts) {
  std::set<std::uint32_t> tileIds = TileIds();
  for (int layout : {7, 9}) {
    TempDir dir;
    auto options = Options(dir, 8, layout);
    Make(options);
    ExpectLevelMatchesRelief(options, 2);
    // Every texture id has a tile in texture.bin, so the builder finds each thumbnail.
    TheaterRelief relief(options.blocks, options.seed);
    for (int y = 0; y < relief.PostsPerSide(2); ++y)
      for (int x = 0; x < relief.PostsPerSide(2); ++x)
        ASSERT_TRUE(tileIds.count(relief.Post(2, x, y).textureId)) << x << "," << y;
  }
}

TEST(MakeTheater, AllLevelsReadBackWithRoundedDownBlockCounts) {
  TempDir dir;
  auto options = Options(dir, 12, 9);
  options.allLevels = true;
  Make(options);
  for (int level = 0; level <= 5; ++level) ExpectLevelMatchesRelief(options, level);
  // Each level halves the count and drops the remainder: 12 blocks give 3 at level 4, then 1 at
  // level 5, not 2.
  const int expected[] = {48, 24, 12, 6, 3, 1};
  for (int level = 0; level <= 5; ++level) EXPECT_EQ(LevelBlocks(12, level), expected[level]);

  TheaterRelief relief(12, options.seed);
  // Levels finer than 2 take the tile of the level-2 post that covers them, plus 4096 per level.
  // Post (10, 6) of level 1 halves to (5, 3), and post (21, 13) of level 0 divides by 4, rounding
  // down, to the same one.
  EXPECT_EQ(relief.Post(1, 10, 6).textureId, relief.Post(2, 5, 3).textureId + 4096);
  EXPECT_EQ(relief.Post(0, 21, 13).textureId, relief.Post(2, 5, 3).textureId + 8192);
  // A level-5 step is 8 level-2 posts, so (3, 2) lies on (24, 16). Coarse levels pick up existing
  // heights there, not averages.
  EXPECT_EQ(relief.Elevation(5, 3, 2), relief.Elevation(2, 24, 16));
  EXPECT_EQ(relief.Elevation(1, 10, 6), relief.Elevation(2, 5, 3));  // on a level-2 post
}

TEST(MakeTheater, StoresSharedBlocksOnceAndOutOfOrder) {
  for (int layout : {7, 9}) {
    TempDir dir;
    auto options = Options(dir, 8, layout);
    Make(options);
    std::vector<std::uint8_t> offsetFile = ReadBytes(dir / "terrain/theater.o2");
    // A block is 16 x 16 posts, so 256 x 9 = 2304 bytes or 256 x 7 = 1792.
    std::size_t blockBytes = layout == 9 ? 2304 : 1792;
    std::size_t levelBytes = ReadBytes(dir / "terrain/theater.l2").size();
    ASSERT_EQ(offsetFile.size(), 4u * 64);
    std::vector<std::uint32_t> offsets;
    for (std::size_t b = 0; b < 64; ++b) offsets.push_back(terrain::ReadU32LE(&offsetFile[4 * b]));
    // One offset per block of the 8 x 8 grid; the set removes the repeats, leaving one entry for
    // each stored block that is referred to.
    std::set<std::uint32_t> distinct(offsets.begin(), offsets.end());
    EXPECT_LT(distinct.size(), offsets.size()) << "whole sea blocks are shared";
    // With each offset a multiple of the block size, this equality means that the level file has
    // no gap and no block that nothing refers to.
    EXPECT_EQ(distinct.size() * blockBytes, levelBytes) << "every stored block is used once";
    for (std::uint32_t offset : distinct) EXPECT_EQ(offset % blockBytes, 0u);
    // Keeps the order in which offsets first appear, which the sorted set above has lost. Offsets
    // 4608, 0, 4608, 2304 give 4608, 0, 2304, which is not ascending, as wanted. A reader that
    // ignored the offset file and assumed blocks in sequence would then fail on this fixture.
    std::vector<std::uint32_t> firstUse;
    for (std::uint32_t offset : offsets)
      if (std::find(firstUse.begin(), firstUse.end(), offset) == firstUse.end()) firstUse.push_back(offset);
    EXPECT_FALSE(std::is_sorted(firstUse.begin(), firstUse.end())) << "stored in first-use order";
  }
}

TEST(MakeTheater, ReliefHasSeaAndHillsForEverySeed) {
  // Includes both ends of the 32-bit seed range. Tests that count on shared sea blocks or on high
  // ground need this to hold for whatever seed they choose.
  for (std::uint32_t seed : {0u, 1u, 77u, 4294967295u}) {
    TheaterRelief relief(8, seed);
    int sea = 0, highest = 0, posts = relief.PostsPerSide(2);
    for (int y = 0; y < posts; ++y)
      for (int x = 0; x < posts; ++x) {
        int e = relief.Elevation(2, x, y);
        sea += e == kSeaElevation;
        highest = std::max(highest, e);
      }
    // Of the 128 x 128 = 16384 posts, between a tenth and nine tenths must be sea, so neither land
    // nor water can vanish.
    EXPECT_GT(sea, posts * posts / 10) << seed;
    EXPECT_LT(sea, posts * posts * 9 / 10) << seed;
    EXPECT_GT(highest, 1000) << seed;
  }
}

TEST(MakeTheater, HeaderCarriesLayoutFlagAndLevelSizes) {
  struct Case {
    int layout;
    bool tail;
    std::size_t tailBytes;
    std::uint32_t flags;
  };
  // Layout 9 without a tail is left out, as that is the deliberately mismatched theater. Without a
  // tail the parser reports flags 0, the same as for layout 7 with one.
  for (Case c : {Case{9, true, 12, 1}, Case{7, true, 12, 0}, Case{7, false, 0, 0}}) {
    SCOPED_TRACE(std::to_string(c.layout) + (c.tail ? " with tail" : " without tail"));
    TempDir dir;
    auto options = Options(dir, 8, c.layout);
    options.withTail = c.tail;
    Make(options);
    std::vector<std::uint8_t> bytes = ReadBytes(dir / "terrain/theater.map");
    // 1112 bytes with the tail and 1100 without: the fixed part, then six level entries of 8
    // bytes.
    EXPECT_EQ(bytes.size(), 1052 + 6 * 8 + c.tailBytes);
    auto parsed = terrain::ParseTheaterMapHeader(bytes);
    ASSERT_TRUE(parsed.header);
    const auto& h = *parsed.header;
    EXPECT_EQ(h.levelCount, 6);
    EXPECT_EQ(h.tailBytes, c.tailBytes);
    EXPECT_EQ(h.flags, c.flags);
    EXPECT_EQ(h.feet, FixtureFeet(8));
    // Sides are counted in posts: 512, 256, 128, 64, 32 and 16 for 8 blocks. The check after the
    // loop ties level 2 to blocks times 16 without the shift.
    for (int level = 0; level < 6; ++level) EXPECT_EQ(h.levelSizes[level].side, (8 * 64) >> level);
    EXPECT_EQ(h.levelSizes[2].side, 8 * 16);
    if (c.tail) {
      EXPECT_EQ(h.originLongitude, kFixtureOriginLongitude);
      EXPECT_EQ(h.originLatitude, kFixtureOriginLatitude);
    }
    EXPECT_EQ(h.palette, FixturePalette());
  }
}

TEST(MakeTheater, FarTilesPaletteHasRoomForTheCountPatch) {
  TempDir dir;
  Make(Options(dir, 2, 9));
  std::vector<std::uint8_t> pal = ReadBytes(dir / "texture/farTiles.pal");
  ASSERT_EQ(pal.size(), 1024u + kFarTilesPalTrailer);
  auto palette = FixturePalette();
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), pal.begin()));
  // Checks the fill's value and not just its length, since a test that patches these bytes tells
  // changed from untouched by it.
  EXPECT_TRUE(std::all_of(pal.begin() + 1024, pal.end(), [](std::uint8_t b) { return b == kFarTilesPalFill; }));
}

TEST(MakeTheater, ZipHoldsA16x16ThumbnailForEveryTileOfTextureBin) {
  TempDir dir;
  Make(Options(dir, 2, 9));
  auto tiles = ReadTextureBin(dir / "texture/texture.bin");
  std::vector<FixtureTile> expected = FixtureTiles();
  ASSERT_EQ(tiles.size(), expected.size());
  unzFile zip = unzOpen((dir / "texture/texture.zip").c_str());
  ASSERT_NE(zip, nullptr);
  unz_global_info global;
  ASSERT_EQ(unzGetGlobalInfo(zip, &global), UNZ_OK);
  // Equal counts here, plus a successful lookup for each tile below, mean that the archive has no
  // members beyond the thumbnails.
  EXPECT_EQ(global.number_entry, tiles.size());
  std::set<std::string> distinctPixels;
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    const auto& [id, name] = tiles[i];
    SCOPED_TRACE(name);
    EXPECT_EQ(id, expected[i].tileId);
    EXPECT_EQ(name, expected[i].name);
    // The thumbnail's name is made by replacing the first character, so the length is settled
    // first.
    ASSERT_EQ(name.size(), 12u);
    std::string thumbnail = name;
    thumbnail[0] = 'T';  // HFARM025.pcx -> TFARM025.pcx
    ZipMember member = ReadMember(zip, thumbnail);
    ASSERT_TRUE(member.found);
    const auto& pcx = member.bytes;
    // Guards the fixed offsets read below: a 128-byte header, at least one byte of pixel data, and
    // the 769 bytes of palette marker and 256 RGB entries.
    ASSERT_GT(pcx.size(), 128u + 769u);
    EXPECT_EQ(pcx[0], 0x0A);
    EXPECT_EQ(pcx[2], 1) << "run-length encoded";
    EXPECT_EQ(pcx[3], 8) << "bits per pixel";
    EXPECT_EQ(pcx[65], 1) << "planes";
    EXPECT_EQ(terrain::ReadI16LE(&pcx[66]), 16) << "bytes per line";
    EXPECT_EQ(terrain::ReadI16LE(&pcx[8]) - terrain::ReadI16LE(&pcx[4]), 15);
    EXPECT_EQ(terrain::ReadI16LE(&pcx[10]) - terrain::ReadI16LE(&pcx[6]), 15);
    EXPECT_EQ(pcx[pcx.size() - 769], 0x0C) << "256-colour palette at the end";
    auto pixels = ThumbnailPixels(expected[i]);
    std::vector<std::uint8_t> want(pixels.begin(), pixels.end());
    EXPECT_EQ(DecodePcxRows(pcx, 0xC0), want);
    // A literal 0xC0 has to be written as a run of one, 0xC1 0xC0, which both readings decode to a
    // single pixel.
    EXPECT_EQ(DecodePcxRows(pcx, 0xC1), want) << "a 0xC0 byte must never be a run marker";
    distinctPixels.insert(std::string(want.begin(), want.end()));
  }
  // Tiles with the same pixels would collapse into one entry and make the set smaller than the
  // tile list.
  EXPECT_EQ(distinctPixels.size(), tiles.size()) << "every tile looks different";
  unzClose(zip);
}

TEST(EncodePcx8, RunsAndHighBytesDecodeTheSameInBothReadings) {
  // A 70-pixel run (longer than one run byte holds), literal 0xC0 and 0xFF, an odd width.
  std::vector<std::uint8_t> pixels(71 * 2, 5);
  pixels[70] = 0xC0;
  pixels[71] = 0xFF;
  pixels[72] = 0xC1;
  pixels[73] = 0xC1;
  pixels[74] = 7;
  auto pcx = EncodePcx8(pixels.data(), 71, 2, FixturePalette());
  EXPECT_EQ(terrain::ReadI16LE(&pcx[66]), 72) << "odd widths are padded to an even line";
  EXPECT_EQ(DecodePcxRows(pcx, 0xC0), pixels);
  EXPECT_EQ(DecodePcxRows(pcx, 0xC1), pixels);
}

TEST(MakeTheater, SameSeedGivesIdenticalFilesOtherSeedOtherLand) {
  TempDir a, b, c;
  auto optionsA = Options(a, 8, 9, 42);
  optionsA.allLevels = true;
  auto optionsB = Options(b, 8, 9, 42);
  optionsB.allLevels = true;
  Make(optionsA);
  Make(optionsB);
  // Makes level 2 only, which is enough because theater.l2 is the one file compared with it.
  Make(Options(c, 8, 9, 43));
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(a.Path())) {
    if (!entry.is_regular_file()) continue;
    auto relative = std::filesystem::relative(entry.path(), a.Path()).string();
    // This covers the zip as well, so whatever its entries record besides the pixels has to be the
    // same from run to run.
    EXPECT_EQ(ReadBytes(entry.path().string()), ReadBytes(b / relative)) << relative;
    ++files;
  }
  // Four files are theater.map, texture.bin, texture.zip and farTiles.pal; the twelve are a level
  // file and an offset file for each of six levels. The count also keeps the loop from passing on
  // an empty directory.
  EXPECT_EQ(files, 4 + 12);
  EXPECT_NE(ReadBytes(a / "terrain/theater.l2"), ReadBytes(c / "terrain/theater.l2"));
}

TEST(MakeTheater, ZeroBlocksGivesEmptyLevelFiles) {
  TempDir dir;
  auto options = Options(dir, 0, 9);
  options.allLevels = true;
  Make(options);
  for (int level = 0; level <= 5; ++level) {
    std::string path = terrain::LevelPath(options.dir, level);
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    // The files have to exist at zero length, so an empty theater differs from one whose levels
    // were not made.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    EXPECT_EQ(std::filesystem::file_size(terrain::OffsetPathFor(path)), 0u);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "texture/texture.zip"));
}

TEST(MakeTheater, RefusesBadOptionsAndReportsUnwritablePaths) {
  TempDir dir;
  struct Case {
    int blocks;
    int layout;
    bool allLevels;
    const char* fault;
  };
  // 400 blocks is within kMaxBlocks, so the last case fails because of allLevels: level 0 would
  // have 1600 blocks per side. The cases share one directory, so anything written by one also
  // fails the checks after it.
  for (Case c : {Case{-1, 9, false, "blocks"}, Case{kMaxBlocks + 1, 9, false, "blocks"},
                 Case{8, 8, false, "layout"}, Case{400, 9, true, "too large"}}) {
    auto options = Options(dir, c.blocks, c.layout);
    options.allLevels = c.allLevels;
    std::string error;
    EXPECT_FALSE(MakeTheater(options, &error));
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(dir / "terrain")) << "nothing written for bad options";
  }

  // A regular file stands where the theater directory should be, so no subdirectory can be made
  // below it.
  WriteBytes(dir / "plain-file", {1});
  auto options = Options(dir, 2, 9);
  options.dir = dir / "plain-file";
  std::string error;
  EXPECT_FALSE(MakeTheater(options, &error));
  EXPECT_NE(error.find("plain-file"), std::string::npos) << error;

  // A directory where a level file should be: the message names that file.
  options.dir = dir / "theater";
  std::filesystem::create_directories(dir / "theater/terrain/theater.l2");
  EXPECT_FALSE(MakeTheater(options, &error));
  // error still holds the message about plain-file from the call before, so this passes only if
  // the new failure replaced it.
  EXPECT_NE(error.find("theater.l2"), std::string::npos) << error;
}

namespace {
using RunResult = testing_support::CommandRun;

// A path in quotes for the shell, single for sh and double for cmd.exe (our temporary
// paths hold no quote).
std::string Quoted(const std::string& path) {
  const char quote = testing_support::kWindows ? '"' : '\'';
  std::string quoted(1, quote);
  quoted += path;
  quoted += quote;
  return quoted;
}

// The arguments go into the command line as they are, so paths must pass through Quoted first.
RunResult RunMakeTheater(const std::string& arguments) {
  return testing_support::RunCommand(std::string(THEATER_BINARY_DIR) + "/tools/make-theater " + arguments);
}
}  // namespace

TEST(MakeTheaterProgram, CommandLineErrorsExitWithTwo) {
  TempDir dir;
  std::string out = Quoted(dir / "t");
  struct Case {
    std::string arguments;
    const char* message;
  };
  // Values are tried just past their limits: 513 is kMaxBlocks + 1 and 4294967296 is 2^32, one
  // more than a seed can hold. 8x checks that trailing characters are refused and not dropped. The
  // last two cases put --no-tail before and after --layout 9, so the conflict must be found in
  // either order.
  const Case cases[] = {
      {"", "no theater directory"},
      {out + " --blocks", "--blocks needs a value"},
      {out + " --blocks x", "--blocks must be"},
      {out + " --blocks 8x", "--blocks must be"},
      {out + " --blocks 513", "--blocks must be"},
      {out + " --blocks -1", "--blocks must be"},
      {out + " --layout 8", "--layout must be 7 or 9"},
      {out + " --seed -1", "--seed must be"},
      {out + " --seed 4294967296", "--seed must be"},
      {out + " --frob", "unknown option '--frob'"},
      {out + " other", "only one theater directory"},
      // A theater.map without its tail is read as the 7-byte layout: 9-byte levels would not fit it.
      {out + " --no-tail --layout 9", "--no-tail writes the 7-byte layout; it cannot go with --layout 9"},
      {out + " --layout 9 --blocks 2 --no-tail", "--no-tail writes the 7-byte layout; it cannot go with --layout 9"},
  };
  for (const Case& c : cases) {
    RunResult r = RunMakeTheater(c.arguments);
    EXPECT_EQ(r.exitCode, 2) << c.arguments;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.arguments << ": " << r.output;
  }
  // Checked once for the whole table: none of the refused commands may have created the directory.
  EXPECT_FALSE(std::filesystem::exists(dir / "t"));
}

TEST(MakeTheaterProgram, MakesTheaterHelpsAndReportsWriteFailures) {
  TempDir dir;
  RunResult help = RunMakeTheater("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: make-theater DIR"), std::string::npos);

  RunResult made = RunMakeTheater(Quoted(dir / "t") + " --blocks 4 --layout 7 --seed 9 --no-tail");
  EXPECT_EQ(made.exitCode, 0) << made.output;
  // Success prints nothing, so any output at all counts as a failure here.
  EXPECT_EQ(made.output, "");
  // 4 x 4 blocks with a 4-byte offset each. The level file's size depends on how many blocks are
  // shared, so below it is only checked to be whole 1792-byte blocks.
  EXPECT_EQ(ReadBytes(dir / "t/terrain/theater.o2").size(), 4u * 16);
  EXPECT_EQ(ReadBytes(dir / "t/terrain/theater.map").size(), 1052u + 48);
  EXPECT_EQ(ReadBytes(dir / "t/terrain/theater.l2").size() % 1792, 0u);

  WriteBytes(dir / "file", {1});
  RunResult failed = RunMakeTheater(Quoted(dir / "file") + " --blocks 2");
  // Exit code 1 means that the files could not be written, as opposed to 2 for a bad command line.
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.output.find(dir / "file"), std::string::npos) << failed.output;
}

// --no-tail alone makes the theater its readers expect: the 7-byte layout's level files
// under a theater.map without tail, byte for byte what --layout 7 --no-tail makes.
TEST(MakeTheaterProgram, NoTailMakesASevenByteLayoutTheater) {
  TempDir dir;
  const struct {
    const char* name;
    const char* arguments;
  } theaters[] = {{"implied", "--no-tail"}, {"given", "--layout 7 --no-tail"}, {"seven", "--layout 7"},
                  {"nine", "--layout 9"}};
  // None of the four gets a --seed, so the comparisons below also need the program's default seed
  // to be constant.
  for (const auto& t : theaters) {
    RunResult made = RunMakeTheater(Quoted(dir / t.name) + " --blocks 4 " + t.arguments);
    ASSERT_EQ(made.exitCode, 0) << t.arguments << ": " << made.output;
  }
  auto parsed = terrain::ParseTheaterMapHeader(ReadBytes(dir / "implied/terrain/theater.map"));
  ASSERT_TRUE(parsed.header);
  EXPECT_EQ(parsed.header->tailBytes, 0u);
  for (const char* name : {"terrain/theater.map", "terrain/theater.l2", "terrain/theater.o2", "texture/texture.bin",
                           "texture/texture.zip", "texture/farTiles.pal"})
    EXPECT_EQ(ReadBytes(dir / ("implied/" + std::string(name))), ReadBytes(dir / ("given/" + std::string(name))))
        << name;
  // The level files are the 7-byte layout's, not the default 9-byte one's.
  EXPECT_EQ(ReadBytes(dir / "implied/terrain/theater.l2"), ReadBytes(dir / "seven/terrain/theater.l2"));
  // Guards the equality above: if --layout had no effect, all the level files would match and that
  // check would prove nothing.
  EXPECT_NE(ReadBytes(dir / "implied/terrain/theater.l2"), ReadBytes(dir / "nine/terrain/theater.l2"));
}

}  // namespace fixtures
