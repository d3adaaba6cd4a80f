#pragma once
// The texture side of a generated test theater: its tile sets (texture.bin), one 16 x 16
// 8-bit PCX thumbnail per tile (texture.zip) and the shared 256-colour palette
// (theater.map, farTiles.pal and the PCX files).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

/// Kinds of ground, in the order of their tile sets: set index == kind.
enum class Ground : int { Sea = 0, Coast, Farm, Forest, Hill, Rock, Snow };
inline constexpr int kGroundKinds = 7;

/// One tile set of texture.bin.
struct FixtureTileSet {
  const char* category;       ///< four letters, part of every tile name of the set
  std::uint8_t terrainType;   ///< stored per set; nothing reads it back
  int tileCount;              ///< at most 16, so tile ids never spill into the next set
};

/// The sets, set index = Ground value.
const std::array<FixtureTileSet, kGroundKinds>& FixtureTileSets();

/// One tile as texture.bin lists it.
struct FixtureTile {
  std::uint32_t tileId;  ///< set x 16 + position
  int set;
  int position;
  std::string name;      ///< "H" + category + three hex digits of the id + ".pcx"
  std::string thumbnailMember() const;  ///< the name with its first letter made "T"
};

/// Every tile, in texture.bin order.
std::vector<FixtureTile> FixtureTiles();

/// Tile id of position `position` (taken modulo the set's count) of set `ground`.
std::uint32_t TileIdFor(Ground ground, std::uint32_t position);

/// 256 entries of R, G, B, 0: index 0 black, then 32 shades per ground kind.
std::array<std::uint8_t, 1024> FixturePalette();

/// First palette index of a ground kind's 32 shades.
int PaletteBase(Ground ground);

/// The 16 x 16 thumbnail pixels of a tile (palette indices, row 0 first).
std::array<std::uint8_t, 256> ThumbnailPixels(const FixtureTile& tile);

/// An 8-bit, one-plane, run-length-encoded PCX image of `width` x `height` pixels with
/// the 256-colour palette appended. Bytes of 0xC0 and above are always written as runs,
/// so that no pixel can be mistaken for a run marker.
std::vector<std::uint8_t> EncodePcx8(const std::uint8_t* pixels, int width, int height,
                                     const std::array<std::uint8_t, 1024>& palette);

/// The bytes of texture.bin for `tiles` (grouped by their set, sets in FixtureTileSets()
/// order), with a few area and path records on some tiles.
std::vector<std::uint8_t> EncodeTextureBin(const std::vector<FixtureTile>& tiles);

/// Writes texture.zip at `path` with one thumbnail member per tile. Entries carry a
/// fixed date, so equal inputs give equal archives. False with `error` set on failure.
bool WriteThumbnailZip(const std::string& path, const std::vector<FixtureTile>& tiles,
                       std::string* error);

}  // namespace fixtures
