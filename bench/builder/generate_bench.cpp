// Runs the level generation on a theater directory the way lodforge's Create does (file
// loading, then GenerateLevels) without a window, and prints the wall time in seconds and
// the peak resident set in KiB.
//   generate_bench THEATER_DIR                      the whole generation
//   generate_bench THEATER_DIR normals LEVEL_FILE   only the normal pass over a level file
//   generate_bench THEATER_DIR grid LEVEL_FILE OUT  the level's elevations as a raw grid of
//                                                   little-endian int16, rows from the top
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "builder/generate_levels.h"
#include "builder/normal_pass.h"
#include "builder/texture_set.h"
#include "platform/console.h"
#include "platform/parallel.h"
#include "terrain/level_paths.h"
#include "terrain/level_reader.h"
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

void PrintResult(double seconds) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("%.6f %ld\n", seconds, usage.ru_maxrss);
}

// Writes the elevations of a level as a raw grid, one post row after another.
bool WriteGrid(const std::string& levelPath, terrain::PostLayout layout, const std::string& out) {
  terrain::LevelReader level;
  if (!level.Open(levelPath, platform::MapMode::ReadOnly)) return false;
  level.SetLayout(layout);
  std::FILE* file = std::fopen(out.c_str(), "wb");
  if (file == nullptr) return false;
  const int side = level.PostsPerSide();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(side) * 2);
  bool ok = true;
  for (int y = 0; y < side && ok; ++y) {
    for (int x = 0; x < side; ++x) {
      terrain::TerrainPost post;
      level.ReadPost(x, y, post);
      row[2 * static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(post.elevation);
      row[2 * static_cast<std::size_t>(x) + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(post.elevation) >> 8);
    }
    ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
  }
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[2] : "";
  if (!(argc == 2 || (argc == 4 && mode == "normals") || (argc == 5 && mode == "grid"))) {
    std::fprintf(stderr, "usage: generate_bench THEATER_DIR [normals LEVEL_FILE | grid LEVEL_FILE OUT]\n");
    return 2;
  }
  const std::string dir = argv[1];
  platform::NullProgress progress;
  platform::ConsoleMessages messages;
  builder::BuildServices services(progress, messages, "lodforge");
  auto parse = terrain::ParseTheaterMapHeader(ReadFile(terrain::MapPath(dir)));
  builder::BuildSettings settings;
  settings.theaterDir = dir;
  settings.layout = parse.header ? terrain::LayoutOfFlags(parse.header->flags) : terrain::PostLayout::Seven;

  if (mode == "grid") return WriteGrid(argv[3], settings.layout, argv[4]) ? 0 : 1;
  if (mode == "normals") {
    platform::ThreadLimit limit;
    auto start = std::chrono::steady_clock::now();
    bool ok = builder::NormalPass(argv[3], settings.layout, services);
    PrintResult(Seconds(start));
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
  PrintResult(Seconds(start));
  return result == 1 ? 0 : 1;
}
