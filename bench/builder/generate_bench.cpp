// Runs the level generation on a theater directory the way lodforge's Create does (file
// loading, then GenerateLevels) without a window, and prints the wall time in seconds.
//   generate_bench THEATER_DIR [normals LEVEL_FILE]
// "normals" times only the normal pass over an existing level file.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/generate_levels.h"
#include "builder/normal_pass.h"
#include "builder/texture_set.h"
#include "builder/thread_limit.h"
#include "platform/console.h"
#include "terrain/level_paths.h"
#include "terrain/theater_map_header.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
    std::uint8_t chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
  }
  return bytes;
}

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: generate_bench THEATER_DIR [normals LEVEL_FILE]\n");
    return 2;
  }
  const std::string dir = argv[1];
  platform::NullProgress progress;
  platform::ConsoleMessages messages;
  builder::BuildServices services(progress, messages, "lodforge");
  auto parse = terrain::ParseTheaterMapHeader(ReadFile(terrain::MapPath(dir)));
  builder::BuildSettings settings;
  settings.theaterDir = dir;
  settings.layout7 = !(parse.header && parse.header->NinePostLayout());

  if (argc == 4) {
    builder::ThreadLimit limit;
    auto start = std::chrono::steady_clock::now();
    bool ok = builder::NormalPass(argv[3], settings.layout7, services);
    std::printf("%.6f\n", Seconds(start));
    return ok ? 0 : 1;
  }
  builder::TextureArchive archive;
  builder::TextureSet set;
  builder::TextureCatalogue catalogue;
  if (!archive.OpenArchive(dir + "/texture/texture.zip") || !builder::ReadTextureSet(dir + "/texture/texture.bin", set)) {
    std::fprintf(stderr, "generate_bench: %s lacks its texture files\n", dir.c_str());
    return 1;
  }
  catalogue.RebuildCatalogue(set);
  auto start = std::chrono::steady_clock::now();
  int result = builder::GenerateLevels(settings, catalogue, archive, services);
  std::printf("%.6f\n", Seconds(start));
  return result == 1 ? 0 : 1;
}
