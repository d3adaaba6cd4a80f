#pragma once
// The far-tile atlas: the 32 x 32 tiles of texture/farTiles.raw side by side, coloured by
// the palette in the first 1024 bytes of texture/farTiles.pal (256 entries of red, green,
// blue and an unused byte). Tile i sits in atlas row i / C, column i % C, C the smallest
// whole number whose square holds every tile; its row 0 at the top. Cells past the last
// tile stay black.

#include <string>

#include "scope/render_image.h"

namespace scope {

inline constexpr int kFarTileSide = 32;
inline constexpr int kFarTileBytes = kFarTileSide * kFarTileSide;
inline constexpr int kPaletteBytes = 1024;

/// Tiles in each row of the atlas of `tiles` tiles.
int AtlasColumns(int tiles);

/// The atlas of the theater in `theaterDir`. False with `error` naming the file and the
/// fault when either file cannot be read, farTiles.raw holds no tiles or not whole ones,
/// or farTiles.pal is shorter than its palette.
bool RenderFarTiles(const std::string& theaterDir, RenderImage& image, std::string& error);

}  // namespace scope
