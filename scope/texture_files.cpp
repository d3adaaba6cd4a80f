#include "scope/texture_files.h"

#include <fstream>
#include <iterator>

namespace scope {

TexturePaths TexturePathsOf(const std::string& dir) {
  const std::string base = dir.empty() || dir.back() == '/' ? dir + "texture/" : dir + "/texture/";
  return {base + "texture.bin", base + "texture.zip", base + "farTiles.raw", base + "farTiles.pal"};
}

std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace scope
