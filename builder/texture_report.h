#pragma once
// What a build found wrong with its texture inputs and what it did about each: thumbnails
// it could not have, whose squares of the far tiles are palette index 0, and a
// farTiles.pal that is missing (left unmade) or too short for the far-tile count (padded
// with zeros). The engine only collects the facts; a front end tells them.

#include <cstdint>
#include <string>
#include <vector>

namespace builder {

/// What the build did with texture/farTiles.pal.
enum class PaletteFinding {
  NotNeeded,  ///< no far tiles were built, so the palette was left alone
  Patched,    ///< its copy got the far-tile count at byte 1024
  Missing,    ///< there was none; none was made, so the count is recorded nowhere
  Short,      ///< shorter than the palette and the count: its copy was padded with zeros first
};

/// A build's record of texture problems; all empty (and NotNeeded or Patched) when there were none.
struct TextureReport {
  /// Texture ids (as the catalogue knows them) with a record whose thumbnail member of
  /// texture.zip is missing or unreadable, ascending.
  std::vector<std::uint32_t> unreadThumbnails;
  /// Texture ids of level 2 the catalogue holds no record of, ascending.
  std::vector<std::uint32_t> unknownTextures;
  PaletteFinding palette = PaletteFinding::NotNeeded;
  std::string palettePath;          ///< texture/farTiles.pal, as the build named it
  std::uint64_t paletteBytes = 0;   ///< the palette's size as found (Short)
  std::uint64_t patchedBytes = 0;   ///< the size its copy was padded to (Short)
  std::uint32_t farTileCount = 0;   ///< far tiles built (Missing, Short)

  /// True when there is nothing to tell.
  bool Empty() const {
    return unreadThumbnails.empty() && unknownTextures.empty() && palette != PaletteFinding::Missing &&
           palette != PaletteFinding::Short;
  }
};

}  // namespace builder
