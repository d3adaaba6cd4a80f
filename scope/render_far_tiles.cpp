/*
 * Builds the atlas by reading the tile and palette files whole and looking each tile byte up in
 * the palette. The sizes are checked before the layout is worked out from them. A failure returns
 * before the image is touched and leaves the reason in error.
 */
#include "scope/render_far_tiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/path_text.h"
#include "platform/text_util.h"
#include "scope/render_texts.h"

namespace scope {
namespace {

bool ReadWhole(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
  // Cleared so that a failure reports this open's cause and not an older one; EIO stands in when
  // none was set.
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    error = platform::FormatText(render_texts::kCannotRead, {path, std::strerror(errno != 0 ? errno : EIO)});
    return false;
  }
  return true;
}

}  // namespace

int AtlasColumns(int tiles) {
  // The product is taken in 64 bits so that it cannot overflow. 5 tiles give 3, since 2 x 2 holds
  // just 4; 0 tiles give 0.
  int columns = 0;
  while (static_cast<long long>(columns) * columns < tiles) ++columns;
  return columns;
}

bool RenderFarTiles(const std::string& theaterDir, RenderImage& image, std::string& error) {
  const std::string rawPath = platform::JoinPathAlways(theaterDir, "texture/farTiles.raw");
  const std::string palPath = platform::JoinPathAlways(theaterDir, "texture/farTiles.pal");
  std::vector<std::uint8_t> raw, pal;
  if (!ReadWhole(rawPath, raw, error) || !ReadWhole(palPath, pal, error)) return false;
  if (raw.size() % kFarTileBytes != 0) {
    error = platform::FormatText(render_texts::kFarTilesNotWhole, {rawPath, std::to_string(raw.size())});
    return false;
  }
  // Zero bytes pass the whole-tile test above, but would give zero columns and a division by zero
  // below.
  if (raw.empty()) {
    error = platform::FormatText(render_texts::kNoFarTiles, {rawPath});
    return false;
  }
  if (pal.size() < kPaletteBytes) {
    error = platform::FormatText(render_texts::kPaletteShort, {palPath, std::to_string(pal.size())});
    return false;
  }
  const int tiles = static_cast<int>(raw.size() / kFarTileBytes);
  const int columns = AtlasColumns(tiles);
  // Rounded up: 5 tiles in 3 columns take (5 + 2) / 3 = 2 rows.
  const int rows = (tiles + columns - 1) / columns;
  image.Reset(columns * kFarTileSide, rows * kFarTileSide, 3);
  for (int t = 0; t < tiles; ++t) {
    const int left = (t % columns) * kFarTileSide, top = (t / columns) * kFarTileSide;
    const std::uint8_t* tile = raw.data() + static_cast<std::size_t>(t) * kFarTileBytes;
    for (int r = 0; r < kFarTileSide; ++r)
      for (int c = 0; c < kFarTileSide; ++c) {
        const std::uint8_t* entry = pal.data() + 4 * tile[r * kFarTileSide + c];
        for (int b = 0; b < 3; ++b) image.At(b, left + c, top + r) = entry[b];
      }
  }
  return true;
}

}  // namespace scope
