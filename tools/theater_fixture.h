#pragma once
// Makes a complete, realistic test theater on disk: theater.map, level 2 (and on request
// every other level), texture.bin, texture.zip with the thumbnails and farTiles.pal.
//
// Written below `dir`:
//   terrain/theater.map   six levels, level N side = 16 B x 4 / 2^N posts, the tail's
//                         flags bit 0 set for the 9-byte layout (no tail on request)
//   terrain/theater.l2/.o2  the relief of TheaterRelief; identical blocks stored once,
//                         stored blocks deliberately not in the order of first use
//   texture/texture.bin   the sets of FixtureTileSets(), with area and path records
//   texture/texture.zip   one 16 x 16 PCX thumbnail per tile, member "T" + name[1..]
//   texture/farTiles.pal  the palette (1024 bytes), then 16 bytes of 0xEE, so a patch of
//                         bytes 1024..1031 lands inside the file and can be told apart

#include <cstdint>
#include <string>

namespace fixtures {

inline constexpr int kMaxBlocks = 512;  ///< largest level 2 (blocks per side) we make

/// Bytes after the palette in farTiles.pal, and their value.
inline constexpr int kFarTilesPalTrailer = 16;
inline constexpr std::uint8_t kFarTilesPalFill = 0xEE;

/// Origin written into the header's tail.
inline constexpr float kFixtureOriginLongitude = 124.5f;
inline constexpr float kFixtureOriginLatitude = 35.25f;

struct MakeTheaterOptions {
  std::string dir;            ///< theater directory; created when missing
  int blocks = 16;            ///< level-2 blocks per side, 0 allowed
  int layout = 9;             ///< post layout of the level files: 7 or 9
  std::uint32_t seed = 1;     ///< the same seed gives byte-identical files
  /// false: theater.map ends after the level table, which readers take as the 7-byte
  /// layout; with layout 9 that is a mismatched theater, for tests of its refusal.
  bool withTail = true;
  bool allLevels = false;     ///< also levels 0, 1, 3, 4 and 5, from the same relief
};

/// Header value `feet` for a theater of `blocks` level-2 blocks per side (about 312 m
/// between level-2 posts, by the elevation tool's width rule).
float FixtureFeet(int blocks);

/// Makes the theater. False, with `error` naming the file and the fault, when the options
/// are out of range or a file cannot be written; files written before stay.
bool MakeTheater(const MakeTheaterOptions& options, std::string* error);

}  // namespace fixtures
