#pragma once
// The files of a theater's texture directory that theaterscope reads, and a plain
// whole-file read for the small ones.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace scope {

/// Paths below <dir>/texture.
struct TexturePaths {
  std::string textureBin;
  std::string textureZip;
  std::string farTilesRaw;
  std::string farTilesPal;
};

/// The texture files of the theater below `dir`.
TexturePaths TexturePathsOf(const std::string& dir);

/// The bytes of the file at `path`, or nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path);

}  // namespace scope
