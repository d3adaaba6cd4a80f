/*
 * Builds the paths of a theater's texture files and reads a file whole into memory.
 */
#include "scope/texture_files.h"

#include <fstream>
#include <iterator>

#include "platform/path_text.h"

namespace scope {

TexturePaths TexturePathsOf(const std::string& dir) {
  return {platform::JoinPath(dir, "texture/texture.bin"), platform::JoinPath(dir, "texture/texture.zip"),
          platform::JoinPath(dir, "texture/farTiles.raw"), platform::JoinPath(dir, "texture/farTiles.pal")};
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Reaching the end of the file does not set bad(), so an empty file gives an empty vector rather
  // than nothing.
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace scope
