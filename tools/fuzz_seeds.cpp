/*
 * Builds starting inputs for a group of fuzz targets and writes them out, one directory per
 * target. MakeFuzzSeeds has real files generated in a scratch directory, reads them into memory,
 * and lets one builder per target cut, patch or frame the bytes; other builders start from literal
 * text or from bytes made in memory. Well-formed seeds stand beside damaged ones, so both normal
 * and error paths are reached early. The leading control bytes are an agreement with each target
 * and have to change on both sides together.
 */
#include "tools/fuzz_seeds.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "elevtool/elevation_file.h"
#include "elevtool/level_matrix.h"
#include "platform/progress.h"
#include "terrain/byte_order.h"
#include "terrain/level_paths.h"
#include "terrain/theater_map_header.h"
#include "tools/elev/elev_fixture.h"
#include "tools/fixture_relief.h"
#include "tools/fixture_textures.h"
#include "tools/theater_fixture.h"

namespace fixtures {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Returns false so that a caller can report and leave in one statement; a null `error` drops the
// message.
bool Fail(std::string* error, const std::string& text) {
  if (error) *error = text;
  return false;
}

// Keeps NUL bytes when given a std::string, but a plain literal converts through its C-string
// length and ends at the first NUL. Seeds with NULs inside therefore use the s suffix.
Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A size beyond the end gives the whole input. This also covers callers that subtract from a
// length: if the result wraps round to a huge number, nothing is cut.
Bytes Prefix(const Bytes& bytes, std::size_t size) {
  return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(size, bytes.size())));
}

// Works on its own copy, so one source can feed several damaged seeds. If the four bytes do not
// fit, the copy comes back unchanged.
Bytes WithU32(Bytes bytes, std::size_t at, std::uint32_t value) {
  if (at + 4 <= bytes.size()) terrain::WriteU32LE(bytes.data() + at, value);
  return bytes;
}

bool ReadFile(const std::string& path, Bytes& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, path + ": cannot read the generated file");
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// The framing of the level-pair targets: head byte, offset file length (16 bits,
// little-endian), offset file, post-block file.
Bytes LevelPair(std::uint8_t head, const Bytes& offsets, const Bytes& posts) {
  // The length is stored low byte first: 300 becomes 0x2C, 0x01. Offset files must stay below
  // 65536 bytes, or the stored length no longer matches and the split falls in the wrong place.
  Bytes out{head, static_cast<std::uint8_t>(offsets.size()), static_cast<std::uint8_t>(offsets.size() >> 8)};
  return Cat({out, offsets, posts});
}

// The files of the generated theaters the seeds are cut from.
struct Theater {
  Bytes map;                 // theater.map, tail and all
  Bytes l2, o2, l3, o3;      // levels 2 (2 x 2 blocks) and 3 (1 block)
};

struct Sources {
  Theater nine;   // 9-byte layout
  Theater seven;  // 7-byte layout, theater.map without its tail
  Bytes textureBin;
};

// Generates the same small theater in both layouts, each in its own directory. Files are read back
// right after MakeTheater succeeds, so the results do not depend on the scratch directory
// afterwards.
bool MakeSources(const fs::path& scratch, Sources& out, std::string* error) {
  for (int layout : {9, 7}) {
    MakeTheaterOptions options;
    options.dir = (scratch / ("theater" + std::to_string(layout))).string();
    options.blocks = 2;
    options.layout = layout;
    // Only the 9-byte theater gets a tail, which gives the map seeds one example of each form.
    options.withTail = layout == 9;
    options.allLevels = true;
    if (!MakeTheater(options, error)) return false;
    Theater& t = layout == 9 ? out.nine : out.seven;
    const std::string l2 = terrain::LevelPath(options.dir, 2), l3 = terrain::LevelPath(options.dir, 3);
    if (!ReadFile(terrain::MapPath(options.dir), t.map, error) || !ReadFile(l2, t.l2, error) ||
        !ReadFile(terrain::OffsetPathFor(l2), t.o2, error) || !ReadFile(l3, t.l3, error) ||
        !ReadFile(terrain::OffsetPathFor(l3), t.o3, error))
      return false;
    // Taken from one theater only, since `Sources` has a single texture.bin.
    if (layout == 9 && !ReadFile(options.dir + "/texture/texture.bin", out.textureBin, error)) return false;
  }
  return true;
}

std::vector<FuzzSeed> TheaterMapSeeds(const Sources& s) {
  // All bits set reads as -1 in a signed 32-bit field. The patch goes on a copy, so the first seed
  // below still uses the intact map.
  Bytes negative = WithU32(s.nine.map, 16, 0xFFFFFFFFu);
  // The cuts end at different depths: 4 bytes before the end, shortly after the fixed part, and
  // after 500 bytes. The same list serves two targets in MakeFuzzSeeds.
  return {
      {"tail_nine.map", s.nine.map},
      {"no_tail_seven.map", s.seven.map},
      {"half_tail.map", Prefix(s.nine.map, s.nine.map.size() - 4)},
      {"inside_table.map", Prefix(s.nine.map, terrain::kMapFixedBytes + 20)},
      {"inside_fixed_part.map", Prefix(s.nine.map, 500)},
      {"negative_count.map", Prefix(negative, terrain::kMapFixedBytes + 12)},
  };
}

// The patch at byte 4 replaces the second four-byte entry with 0x7FFFFFF0, where adding 16 or more
// overflows a signed 32-bit number. Keeping 12 bytes leaves three entries, which cannot form a
// square level.
std::vector<FuzzSeed> LevelReaderSeeds(const Sources& s) {
  // Head bit 0: open writable; bit 1: the writes use the 9-byte layout.
  return {
      {"level2_nine", LevelPair(0x02, s.nine.o2, s.nine.l2)},
      {"level2_nine_writable", LevelPair(0x03, s.nine.o2, s.nine.l2)},
      {"level3_seven_writable", LevelPair(0x01, s.seven.o3, s.seven.l3)},
      {"level2_seven_cut", LevelPair(0x00, s.seven.o2, Prefix(s.seven.l2, s.seven.l2.size() - 100))},
      {"entry_past_end", LevelPair(0x02, WithU32(s.nine.o2, 4, 0x7FFFFFF0u), s.nine.l2)},
      {"not_square", LevelPair(0x00, Prefix(s.nine.o2, 12), s.nine.l2)},
  };
}

// 0x15 is 1 + 4 + 16: two blocks across, two down, 9-byte layout. 0x55 adds bit 6 and 0x35 adds
// bit 5, while 0x10 is a single block. One seed pairs the two-by-two shape with the offsets of
// level 3, and the last points the third entry (byte 8) exactly at the end of the block file.
std::vector<FuzzSeed> MeshmendLevelSeeds(const Sources& s) {
  // Head: bits 0-1 / 2-3 blocks across / down less one, bit 4 nine-byte layout, bit 5 a
  // stop already requested, bit 6 the save reuses the loaded image.
  return {
      {"level2_nine", LevelPair(0x15, s.nine.o2, s.nine.l2)},
      {"level2_nine_reused_image", LevelPair(0x55, s.nine.o2, s.nine.l2)},
      {"level2_seven", LevelPair(0x05, s.seven.o2, s.seven.l2)},
      {"level3_nine", LevelPair(0x10, s.nine.o3, s.nine.l3)},
      {"level2_stopped", LevelPair(0x35, s.nine.o2, s.nine.l2)},
      {"offsets_short_for_shape", LevelPair(0x15, s.nine.o3, s.nine.l2)},
      {"entry_past_end", LevelPair(0x05, WithU32(s.seven.o2, 8, static_cast<std::uint32_t>(s.seven.l2.size())), s.seven.l2)},
  };
}

std::vector<FuzzSeed> TextureSetSeeds(const Sources& s) {
  // Bytes(8, 0) is eight zeros, so both leading counts are 0. The last seed patches the first
  // field, which EncodeTextureBin uses for the set count, and leaves the rest intact.
  return {
      {"fixture.bin", s.textureBin},
      {"no_tiles.bin", Bytes(8, 0)},
      {"cut_in_tile.bin", Prefix(s.textureBin, 100)},
      {"huge_set_count.bin", WithU32(s.textureBin, 0, 0x7FFFFFFFu)},
  };
}

// Fills any size by repeating the tile's 256 pixels in order: 40 x 8 needs 320, so the last 64
// start again from pixel 0. The rows no longer line up with the tile unless the width is 16.
Bytes Thumbnail(const FixtureTile& tile, int width, int height) {
  auto pixels = ThumbnailPixels(tile);
  Bytes image(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = pixels[i % pixels.size()];
  return EncodePcx8(image.data(), width, height, FixturePalette());
}

std::vector<FuzzSeed> ThumbnailSeeds() {
  const std::vector<FixtureTile> tiles = FixtureTiles();
  Bytes tile = Thumbnail(tiles[0], 16, 16);
  // Index 40 is a hill tile because 1 sea, 6 coast, 16 farm and 12 forest tiles come first, 35 in
  // all. The width of 15 makes the encoder pad each line, and the cut leaves 22 bytes after the
  // 128-byte header.
  return {
      {"tile.pcx", tile},
      {"hill_tile.pcx", Thumbnail(tiles[40], 16, 16)},
      {"odd_width.pcx", Thumbnail(tiles[3], 15, 16)},
      {"wide.pcx", Thumbnail(tiles[9], 40, 8)},
      {"cut.pcx", Prefix(tile, 150)},
  };
}

// Offsets in a zip of one archive entry's fields, local header and central directory.
constexpr std::size_t kLocalCrc = 14, kLocalUncompressed = 22;
// Two bytes further on than in the local header, because a directory record has one more version
// field at its start.
constexpr std::size_t kCentralCrc = 16, kCentralUncompressed = 24;

// Returns the archive size when nothing matches. Offsets built on that lie past the end, and
// WithU32 then leaves the bytes alone.
std::size_t FindSignature(const Bytes& zip, std::uint32_t signature) {
  for (std::size_t at = 0; at + 4 <= zip.size(); ++at)
    if (terrain::ReadU32LE(zip.data() + at) == signature) return at;
  return zip.size();
}

bool TextureZipSeeds(const fs::path& scratch, std::vector<FuzzSeed>& out, std::string* error) {
  std::vector<FixtureTile> all = FixtureTiles(), tiles;
  for (const FixtureTile& tile : all)
    if (tile.tileId == 0 || tile.tileId == 0x17 || tile.tileId == 0x40) tiles.push_back(tile);
  const std::string path = (scratch / "texture.zip").string();
  Bytes zip;
  if (!WriteThumbnailZip(path, tiles, error) || !ReadFile(path, zip, error)) return false;
  const std::size_t central = FindSignature(zip, 0x02014b50u);
  // Byte 0 is the length of a NUL-separated list of member names to read.
  auto framed = [](std::string_view names, const Bytes& archive) {
    // The length has to fit one byte, so the joined names may be at most 255 bytes long.
    return Cat({Bytes{static_cast<std::uint8_t>(names.size())}, Text(names), archive});
  };
  // The second name is the sea tile's member in different letter case, so finding it depends on
  // how the reader compares names.
  const std::string names = tiles[1].thumbnailMember() + std::string(1, '\0') + "tseas000.PCX";
  // The size is stored twice, in the local header and in the directory. Both copies are changed so
  // that they still agree and the claim itself is what gets tested; the checksum below is treated
  // the same way.
  Bytes huge = WithU32(WithU32(zip, kLocalUncompressed, 0xFFFFFFF0u), central + kCentralUncompressed, 0xFFFFFFF0u);
  Bytes badCrc = WithU32(WithU32(zip, kLocalCrc, 0x01234567u), central + kCentralCrc, 0x01234567u);
  // Without a comment the end record of a zip is 22 bytes long, so dropping 30 also removes the
  // last 8 bytes of the directory.
  out = {
      {"three_tiles", framed(names, zip)},
      {"no_names", framed("", zip)},
      {"cut_directory", framed(names, Prefix(zip, zip.size() - 30))},
      {"bad_crc", framed(names, badCrc)},
      {"size_claims_4_gib", framed(names, huge)},
  };
  return true;
}

std::vector<FuzzSeed> DedSeeds() {
  using elev_fixtures::DedOptions;
  DedOptions one;  // one two-degree cell keeps its own 17-post side
  one.cellDegrees = 2.0f;
  one.rows = one.columns = 17;
  // A copy of `one`, so it differs only in the pattern and the byte order of the offset.
  DedOptions hills = one;
  hills.pattern = elev_fixtures::DedPattern::Relief;
  hills.littleEndianOffset = true;
  DedOptions four = one;  // one-degree cells need 1200 posts; these profiles are short
  four.cellDegrees = 1.0f;
  four.latitudeCells = four.longitudeCells = 2;
  four.fileOrderReversed = true;
  // Row 1, column 0 counted from the south-west, so the north-west cell is left out and three of
  // the four remain.
  four.missingCells = {{1, 0}};
  Bytes valid = elev_fixtures::MakeDedBytes(one);
  return {
      {"one_cell.ded", valid},
      {"hills_little_endian.ded", elev_fixtures::MakeDedBytes(hills)},
      {"short_profiles.ded", elev_fixtures::MakeDedBytes(four)},
      {"cut_in_cell.ded", Prefix(valid, valid.size() - 40)},
  };
}

std::vector<FuzzSeed> BmpSeeds() {
  using elev_fixtures::BmpOptions;
  // Byte 0 chooses the level's posts per side: 1 + byte % 64.
  auto framed = [](std::uint8_t posts, const BmpOptions& o) {
    // Stores one less than the wanted side: 16 is written as 15, and 1 + 15 % 64 gives 16 again.
    // This works for sides of 1 to 64.
    return Cat({Bytes{static_cast<std::uint8_t>(posts - 1)}, elev_fixtures::MakeBmpBytes(o)});
  };
  BmpOptions white;
  BmpOptions ramp;
  ramp.width = 20;
  ramp.height = 12;
  ramp.pattern = elev_fixtures::BmpPattern::Ramp;
  // Built on the ramp rather than on white, because a picture of one colour looks the same with
  // its rows reversed.
  BmpOptions topDown = ramp;
  topDown.topDown = true;
  // This and the next three each change one field of `white`, so each seed isolates one variation
  // of the format.
  BmpOptions grey = white;
  grey.bitsPerPixel = 8;
  BmpOptions core = white;
  core.infoHeaderSize = 12;
  BmpOptions bare = white;
  bare.fileHeader = false;
  BmpOptions alpha = white;
  alpha.bitsPerPixel = 32;
  // Some sides differ from the picture on purpose or by shape: the 20 x 12 ramp goes with 32 posts
  // and its top-down twin with 7.
  return {
      {"white_16.bmp", framed(16, white)},   {"ramp_20x12.bmp", framed(32, ramp)},
      {"top_down.bmp", framed(7, topDown)},  {"grey_8bit.bmp", framed(16, grey)},
      {"core_header.bmp", framed(16, core)}, {"no_file_header.bmp", framed(16, bare)},
      {"alpha_32bit.bmp", framed(16, alpha)},
  };
}

bool ElevationFileSeeds(const fs::path& scratch, std::vector<FuzzSeed>& out, std::string* error) {
  // The eastern, hilly block of a two-block relief, saved by meshmend's own writer.
  TheaterRelief relief(2, 1);
  elevtool::LevelMatrix matrix;
  if (!matrix.Allocate(16, 16)) return Fail(error, "cannot allocate a 16 x 16 level");
  // Adding 16 to x selects the eastern block. The relief forces its western edge to sea, so the
  // other block would hold more equal values.
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) matrix.Elevations()[matrix.Index(x, y)] = relief.Elevation(2, 16 + x, y);
  const std::string path = (scratch / "saved.dat").string();
  platform::NullProgress progress;
  Bytes saved;
  // One message covers both steps; if the read fails, it replaces the text that ReadFile set.
  if (!elevtool::WriteElevationFile(path, matrix, progress).written || !ReadFile(path, saved, error))
    return Fail(error, path + ": cannot write the saved elevation file");
  // Bytes 0 and 1: rows and columns; byte 2 bit 0: a stop already requested.
  auto framed = [](std::uint8_t rows, std::uint8_t columns, std::uint8_t flags, const Bytes& file) {
    return Cat({Bytes{rows, columns, flags}, file});
  };
  Bytes runs;  // 5 literals, a run of 100 zeros, 3 literals, a run to the end
  // Each value is written as 16 bits, low byte first: -3 becomes FD FF. The literals and the first
  // run cover 5 + 100 + 3 = 108 cells, so in the 12 x 12 grid below the last run has 36 left to
  // fill.
  for (int v : {12, -3, 400, 0, -500, -600, 7, 8, 9, -32768}) {
    runs.push_back(static_cast<std::uint8_t>(v));
    runs.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
  }
  // 301 is odd, so a file of two-byte values is cut through the middle of one. The last seed keeps
  // a valid file but asks for no rows.
  out = {
      {"saved_16x16.dat", framed(16, 16, 0, saved)},
      {"zero_runs.dat", framed(12, 12, 0, runs)},
      {"cut_short.dat", framed(16, 16, 0, Prefix(saved, 301))},
      {"stopped.dat", framed(16, 16, 1, saved)},
      {"empty_grid.dat", framed(0, 9, 0, saved)},
  };
  return true;
}

std::vector<FuzzSeed> CommandLineSeeds() {
  std::vector<FuzzSeed> seeds;
  // One counter runs through both loops, giving line0 to line8 and then args9 to args13. Adding a
  // line in the middle renames the seeds after it.
  int n = 0;
  for (const char* line : {"~Replace=2 ~/theaters/copy/theater", "~Update ~saved.dat",
                           "~Elev=2 0 3000 34 123 ~map.ded", "~Elev=-3 10 ~relief.bmp",
                           "~ElevSave=0 0 2500 35 124 ~map.ded ~saved.dat", "@Korea @/games/theaters/Korea",
                           "$TW ~Elev=1 ~\"my maps/relief.bmp\"", "--help", ""})
    seeds.push_back({"line" + std::to_string(n++), Text(line)});
  // The subcommand form: its arguments split at NUL bytes.
  using namespace std::string_literals;
  // Some literals are split because "\0" followed directly by a digit, as in "\02", would be read
  // as one octal escape. The pieces are joined afterwards, and the s suffix keeps the NULs.
  for (const std::string& args : {"elev\0--level\0" "2\0/home/me/maps/a.ded"s,
                                  "elevsave\0--levels=0-3\0--min\0-5\0--lat\0" "36.5\0m.bmp\0s.dat"s,
                                  "replace\0--theater\0/t/Korea\0--name=K\0--level\0" "4\0/u/theater"s,
                                  "normals\0--later-edition\0--\0-x"s, "update\0--help"s})
    seeds.push_back({"args" + std::to_string(n++), Text(args)});
  return seeds;
}

std::vector<FuzzSeed> LodforgeSeeds(const Sources& s) {
  // Byte 0 even: a command line, arguments split at NUL bytes; odd: a theater.map.
  using namespace std::string_literals;
  // Bytes{0} is one zero byte, unlike Bytes(0), which would be empty. The patched count is the
  // lowest signed 32-bit value, whose negation overflows, where TheaterMapSeeds uses -1.
  return {
      {"auto_dir", Cat({Bytes{0}, Text("/auto\0/L3ONLY\0/home/me/Korea"s)})},
      {"dash_options", Cat({Bytes{0}, Text("-auto\0-l01only\0-l3only\0demo-theater\0extra"s)})},
      {"version", Cat({Bytes{0}, Text("/version"s)})},
      {"map_nine", Cat({Bytes{1}, s.nine.map})},
      {"map_no_tail", Cat({Bytes{1}, s.seven.map})},
      {"map_negative_count", Cat({Bytes{1}, WithU32(s.nine.map, 16, 0x80000000u)})},
  };
}

std::vector<FuzzSeed> RegistrySeeds() {
  // The doubled backslashes are halved by C++, so the text still holds escaped ones as a registry
  // file does. The \x sequences in the last value are also plain text; d83d and de00 form one
  // UTF-16 surrogate pair.
  const char* systemReg =
      "WINE REGISTRY Version 2\n"
      ";; All keys relative to \\\\Machine\n\n#arch=win32\n\n"
      "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1700000000\n"
      "#time=1d9a0b0c0d0e0f0\n"
      "\"baseDir\"=\"C:\\\\Games\\\\Vantor\"\n"
      "\"theaterDir\"=\"C:\\\\Games\\\\Vantor\\\\Theaters\\\\Quoted \\\"Isle\\\"\"\n"
      "\"count\"=dword:00000004\n\n"
      "[Software\\\\Tallowmere\\\\Corvanta] 1700000001\n"
      "\"baseDir\"=\"D:\\\\Corvanta \\xe9\\x65e5\\xd83d\\xde00\"\n";
  // Covers a value that continues on the next line after a backslash, a typed string, and the
  // unnamed default value written as @.
  const char* wrapped =
      "WINE REGISTRY Version 2\n\n"
      "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1700000000\n"
      "\"theaterDir\"=str(2):\"C:\\\\Theaters\\\\A long \\\n  name\"\n"
      "@=\"default\"\n";
  return {{"system.reg", Text(systemReg)}, {"wrapped.reg", Text(wrapped)}};
}

std::vector<FuzzSeed> DiscoverySeeds() {
  using namespace std::string_literals;
  // The seeds differ in how the line ends: with LF, with CRLF, at the end of the file, or straight
  // after the keyword with no value. Letter case varies too.
  return {
      {"terraindir.tdf", Text("name Fuzz Theater\nterraindir terrdata\\fuzz\nother x\n"s)},
      {"crlf.tdf", Text("TerrainDir terrdata\\Fuzz Theater\r\n"s)},
      {"no_break.tdf", Text("terraindir C:\\elsewhere"s)},
      {"no_blank.tdf", Text("texturedir x\nterraindir\n"s)},
  };
}

std::vector<FuzzSeed> RosterfixSeeds() {
  // The command line, a NUL, then theater.lst.
  using namespace std::string_literals;
  // "TS + version" ends in its NUL, so the list after it is empty. The second seed holds both
  // "Balkans" and "balkans", which shows whether names are compared by case, and the third mixes
  // extra blanks into the command and the list.
  return {
      {"add", Text("TS + My Theater\0Korea KTO\r\nBalkans\r\n"s)},
      {"remove_lf_lines", Text("v4 - Balkans\0Korea\nBalkans\nx\nbalkans\n"s)},
      {"blanks", Text("V4  -  X Y Z\0X Y Z\r\n  X Y Z\r\nab\r\n"s)},
      {"version", Text("TS + version\0"s)},
      {"bad_edition", Text("XX + Korea\0Korea\r\n"s)},
  };
}

}  // namespace

// Needs a writable temporary directory. On failure `sets` is empty, because it is cleared first
// and filled only after all the generators have succeeded.
bool MakeFuzzSeeds(std::vector<FuzzSeedSet>& sets, std::string* error) {
  sets.clear();
  std::error_code ec;
  // The process id keeps two runs at the same time from sharing a directory.
  fs::path scratch = fs::temp_directory_path(ec) / ("make-fuzz-seeds-" + std::to_string(::getpid()));
  // Clears what an earlier process with the same id may have left. This matters for the next step,
  // since create_directories returns false for a directory that already exists.
  fs::remove_all(scratch, ec);
  if (!fs::create_directories(scratch, ec)) return Fail(error, scratch.string() + ": cannot create: " + ec.message());
  // Removes the scratch directory on each return below, early ones included. By then the seeds
  // hold their own bytes in memory.
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      // Using the error_code form keeps the destructor from throwing; a failed removal is ignored.
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } cleanup{scratch};

  Sources s;
  std::vector<FuzzSeed> zip, saved;
  // Stops at the first failure, so `error` describes that one.
  if (!MakeSources(scratch, s, error) || !TextureZipSeeds(scratch, zip, error) ||
      !ElevationFileSeeds(scratch, saved, error))
    return false;
  // The first name of each row becomes a directory name in WriteFuzzSeeds.
  sets = {
      {"level_reader", LevelReaderSeeds(s)},
      {"lodforge_inputs", LodforgeSeeds(s)},
      {"meshmend_bmp", BmpSeeds()},
      {"meshmend_command_line", CommandLineSeeds()},
      {"meshmend_ded", DedSeeds()},
      {"meshmend_discovery", DiscoverySeeds()},
      {"meshmend_elevation_file", saved},
      {"meshmend_level", MeshmendLevelSeeds(s)},
      {"meshmend_theater_map", TheaterMapSeeds(s)},
      {"rosterfix", RosterfixSeeds()},
      {"texture_set", TextureSetSeeds(s)},
      {"texture_zip", zip},
      {"theater_map", TheaterMapSeeds(s)},
      {"thumbnail_pcx", ThumbnailSeeds()},
      {"wine_registry", RegistrySeeds()},
  };
  return true;
}

// Existing files of the same name are replaced, but seeds from an earlier run under other names
// stay. An error stops at once and leaves the files written so far.
bool WriteFuzzSeeds(const std::vector<FuzzSeedSet>& sets, const std::string& outDir, std::string* error) {
  for (const FuzzSeedSet& set : sets) {
    fs::path dir = fs::path(outDir) / set.target;
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) return Fail(error, dir.string() + ": cannot create the directory");
    for (const FuzzSeed& seed : set.seeds) {
      std::string path = (dir / seed.name).string();
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
      // Closing flushes the buffer, so testing the stream afterwards also catches a write that
      // fails only at this point, such as on a full disk.
      out.close();
      if (!out) return Fail(error, path + ": cannot write: " + std::strerror(errno));
    }
  }
  return true;
}

}  // namespace fixtures
