/*
 * Produces the tile list, palette, thumbnails and texture file of a generated theater from one
 * small table of tile sets. FixtureTiles and TileIdFor build ids by the same rule, set x 16 +
 * position, so an id handed out for a post is also a listed tile. ThumbnailPixels picks indices
 * from the shades that FixturePalette lays out, and WriteThumbnailZip passes them through
 * EncodePcx8 into the archive. The table, the Ground values and the colour list share one order
 * and have to change together.
 */
#include "tools/fixture_textures.h"

#include <zip.h>

#include <algorithm>
#include <cstdio>

#include "terrain/byte_order.h"

namespace fixtures {

namespace {

constexpr std::size_t kPcxHeaderBytes = 128;
constexpr std::size_t kTileNameBytes = 20;
// The run length shares its byte with two marker bits, which leaves six bits for the count.
constexpr int kMaxPcxRun = 63;

struct Rgb {
  int r, g, b;
};

// Mid tone of each ground kind; its 32 shades run from darker to lighter.
constexpr std::array<Rgb, kGroundKinds> kGroundColours = {{
    {20, 60, 140},    // sea
    {220, 200, 150},  // coast
    {120, 160, 60},   // farm
    {40, 100, 40},    // forest
    {140, 110, 70},   // hill
    {120, 120, 115},  // rock
    {235, 240, 250},  // snow
}};

// Shade 0 is 60/80 of the tone and shade 31 is 100/80. A component of 220 would reach 275 at shade
// 31, so the clamp is needed to keep it from wrapping to a dark 19.
std::uint8_t Shade(int component, int shade) {
  int v = component * (60 + shade * 40 / 31) / 80;
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

void PutI32(std::vector<std::uint8_t>& out, std::int32_t value) {
  std::uint8_t bytes[4];
  terrain::WriteI32LE(bytes, value);
  out.insert(out.end(), bytes, bytes + 4);
}

void PutU16(std::uint8_t* p, int value) { terrain::WriteU16LE(p, static_cast<std::uint16_t>(value)); }

}  // namespace

// The static array lives until the program ends, so callers may keep the reference.
const std::array<FixtureTileSet, kGroundKinds>& FixtureTileSets() {
  static const std::array<FixtureTileSet, kGroundKinds> sets = {{
      {"SEAS", 0, 1},
      {"COST", 1, 6},
      {"FARM", 2, 16},
      {"FORR", 3, 12},
      {"HILL", 4, 16},
      {"ROCK", 5, 9},
      {"SNOW", 6, 4},
  }};
  return sets;
}

// "HSEAS000.pcx" becomes "TSEAS000.pcx". An empty name is first made one character long, so there
// is a letter to replace.
std::string FixtureTile::thumbnailMember() const {
  std::string member = name.empty() ? std::string(1, ' ') : name;
  member[0] = 'T';
  return member;
}

std::vector<FixtureTile> FixtureTiles() {
  std::vector<FixtureTile> tiles;
  const auto& sets = FixtureTileSets();
  for (int s = 0; s < kGroundKinds; ++s) {
    for (int p = 0; p < sets[s].tileCount; ++p) {
      FixtureTile tile;
      // Hill at position 3 gets 4 x 16 + 3 = 67, hex 043, and so the name "HHILL043.pcx".
      tile.tileId = static_cast<std::uint32_t>(s * 16 + p);
      tile.set = s;
      tile.position = p;
      char name[32];
      std::snprintf(name, sizeof name, "H%s%03X.pcx", sets[s].category, tile.tileId);
      tile.name = name;
      tiles.push_back(tile);
    }
  }
  return tiles;
}

// Coast has 6 tiles, so position 8 wraps to 2 and gives 16 + 2 = 18. A set with a count of 0 would
// divide by zero.
std::uint32_t TileIdFor(Ground ground, std::uint32_t position) {
  int set = static_cast<int>(ground);
  auto count = static_cast<std::uint32_t>(FixtureTileSets()[set].tileCount);
  return static_cast<std::uint32_t>(set * 16) + position % count;
}

// Sea takes indices 1 to 32 and snow 193 to 224. Passing kGroundKinds gives 225, the first index
// after the shades, which FixturePalette uses to start its greys.
int PaletteBase(Ground ground) { return 1 + 32 * static_cast<int>(ground); }

std::array<std::uint8_t, 1024> FixturePalette() {
  std::array<std::uint8_t, 1024> palette{};  // index 0 stays black
  for (int g = 0; g < kGroundKinds; ++g) {
    for (int s = 0; s < 32; ++s) {
      std::size_t i = 4 * static_cast<std::size_t>(PaletteBase(static_cast<Ground>(g)) + s);
      palette[i] = Shade(kGroundColours[g].r, s);
      palette[i + 1] = Shade(kGroundColours[g].g, s);
      palette[i + 2] = Shade(kGroundColours[g].b, s);
    }
  }
  // The indices after the ground shades: a grey ramp (roads, towns).
  for (int i = PaletteBase(static_cast<Ground>(kGroundKinds)); i < 256; ++i) {
    // Runs from 64 at index 225 to 244 at index 255, so it stays within a byte.
    auto grey = static_cast<std::uint8_t>(64 + (i - 225) * 6);
    palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = grey;
  }
  return palette;
}

// The divisor 1 + p % 3 sets the stripe width: position 2 changes shade every three columns,
// position 3 every column. The final modulo keeps the shade inside the 32 that belong to the
// tile's ground.
std::array<std::uint8_t, 256> ThumbnailPixels(const FixtureTile& tile) {
  std::array<std::uint8_t, 256> pixels{};
  int base = PaletteBase(static_cast<Ground>(tile.set));
  int p = tile.position;
  for (int r = 0; r < 16; ++r) {
    for (int c = 0; c < 16; ++c) {
      // Short horizontal runs (so the encoder makes runs) that differ from tile to tile,
      // with a diagonal streak in the lightest shade.
      int shade = ((c + p) / (1 + p % 3) + (r / 4) * 3 + p * 5 + tile.set * 7) % 32;
      if ((r + c + p) % 11 == 0) shade = 31;
      pixels[16 * r + c] = static_cast<std::uint8_t>(base + shade);
    }
  }
  return pixels;
}

// `pixels` must hold width x height bytes without padding. Each line is encoded on its own, so no
// run crosses a line end.
std::vector<std::uint8_t> EncodePcx8(const std::uint8_t* pixels, int width, int height,
                                     const std::array<std::uint8_t, 1024>& palette) {
  int bytesPerLine = width + (width & 1);  // lines are padded to an even length
  std::vector<std::uint8_t> out(kPcxHeaderBytes, 0);
  out[0] = 0x0A;  // manufacturer
  out[1] = 5;     // version with a 256-colour palette
  out[2] = 1;     // run-length encoding
  out[3] = 8;     // bits per pixel per plane
  // The header holds the last column and row, not the size: a width of 16 is stored as 15.
  PutU16(&out[8], width - 1);
  PutU16(&out[10], height - 1);
  PutU16(&out[12], 72);
  PutU16(&out[14], 72);
  out[65] = 1;  // planes
  PutU16(&out[66], bytesPerLine);
  PutU16(&out[68], 1);  // colour palette
  std::vector<std::uint8_t> line(static_cast<std::size_t>(bytesPerLine));
  for (int y = 0; y < height; ++y) {
    std::fill(line.begin(), line.end(), 0);
    std::copy_n(pixels + static_cast<std::size_t>(y) * width, width, line.begin());
    for (int x = 0; x < bytesPerLine;) {
      std::uint8_t value = line[x];
      int run = 1;
      while (x + run < bytesPerLine && run < kMaxPcxRun && line[x + run] == value) ++run;
      // A single 7 is written as it is, but a single 0xC5 becomes 0xC1 0xC5. A stretch of 100
      // equal bytes splits into runs of 63 and 37, with count bytes 0xFF and 0xE5.
      if (run > 1 || value >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(value);
      x += run;
    }
  }
  out.push_back(0x0C);  // marks the 256-colour palette
  // Only red, green and blue are stored; the fourth byte of each palette entry is left out.
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) out.push_back(palette[4 * i + k]);
  return out;
}

// Writes the set count and the total tile count, then for each set its own count, type byte and
// tiles. A tile with a set outside the table would be counted in the total but never listed.
std::vector<std::uint8_t> EncodeTextureBin(const std::vector<FixtureTile>& tiles) {
  std::vector<std::uint8_t> out;
  const auto& sets = FixtureTileSets();
  PutI32(out, kGroundKinds);
  PutI32(out, static_cast<std::int32_t>(tiles.size()));
  for (int s = 0; s < kGroundKinds; ++s) {
    std::vector<const FixtureTile*> members;
    for (const FixtureTile& tile : tiles)
      if (tile.set == s) members.push_back(&tile);
    PutI32(out, static_cast<std::int32_t>(members.size()));
    out.push_back(sets[s].terrainType);
    for (const FixtureTile* tile : members) {
      // The field is zero-padded to a fixed width; a name that filled it would have no terminating
      // zero.
      std::uint8_t name[kTileNameBytes] = {};
      std::copy_n(tile->name.begin(), std::min(tile->name.size(), kTileNameBytes), name);
      out.insert(out.end(), name, name + kTileNameBytes);
      int p = tile->position;
      // Some tiles carry area and path records, as real sets do; the values only need
      // to be consumed by a reader.
      int areas = p % 3 == 1 ? 1 + p % 2 : 0;
      // Position 1 gets two areas and no path, position 2 one path and no area. Both counts
      // precede the records, 16 bytes per area and 24 per path.
      int paths = p % 4 == 2 ? 1 : 0;
      PutI32(out, areas);
      PutI32(out, paths);
      for (int a = 0; a < areas; ++a) {
        PutI32(out, s);
        PutI32(out, 64 * p + a);
        PutI32(out, 32 * p + 16);
        PutI32(out, 8 + p);
      }
      for (int k = 0; k < paths; ++k) {
        PutI32(out, s);
        PutI32(out, 0);
        PutI32(out, 4 * p);
        PutI32(out, 63);
        PutI32(out, 4 * p + 8);
        PutI32(out, 3);
      }
    }
  }
  return out;
}

bool WriteThumbnailZip(const std::string& path, const std::vector<FixtureTile>& tiles,
                       std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = path + ": " + what;
    return false;
  };
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (zip == nullptr) return fail("cannot create the archive");
  const auto palette = FixturePalette();
  zip_fileinfo info{};
  info.tmz_date.tm_mday = 1;
  info.tmz_date.tm_mon = 0;
  info.tmz_date.tm_year = 2000;
  for (const FixtureTile& tile : tiles) {
    auto pixels = ThumbnailPixels(tile);
    auto pcx = EncodePcx8(pixels.data(), 16, 16, palette);
    std::string member = tile.thumbnailMember();
    if (zipOpenNewFileInZip(zip, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                            Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK ||
        zipWriteInFileInZip(zip, pcx.data(), static_cast<unsigned>(pcx.size())) != ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK) {
      // Releases the handle before the error return; the partly written file stays on disk.
      zipClose(zip, nullptr);
      return fail("cannot write member " + member);
    }
  }
  // Closing writes the archive's directory, so an error here means the file is incomplete even
  // though each member was written.
  if (zipClose(zip, nullptr) != ZIP_OK) return fail("cannot finish the archive");
  return true;
}

}  // namespace fixtures
