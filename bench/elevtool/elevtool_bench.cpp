// Drives meshmend's engine without a window for the benchmarks and prints one line of
// figures per call:
//   elevtool_bench normals-run THEATER_DIR          Normals run over levels 0 to 5
//   elevtool_bench elev-run THEATER_DIR DED_FILE    Elev run over levels 0 to 5 (level -5)
//   elevtool_bench normals-kernel THEATER_DIR       level 0's normals alone, ns per post
//   elevtool_bench export-level0 THEATER_DIR OUT    level 0's elevations as a raw int16
//                                                   grid with an ENVI header (OUT.hdr)
// THEATER_THREADS limits the threads as everywhere.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "elevtool/job_engine.h"
#include "elevtool/level_io.h"
#include "elevtool/normals.h"
#include "elevtool/theater_map_reader.h"
#include "platform/parallel.h"
#include "platform/progress.h"
#include "platform/testing/recording.h"
#include "terrain/level_paths.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

int Level2Blocks(const std::string& dir) {
  elevtool::TerrainFile o2;
  if (!o2.Open(terrain::OffsetPathFor(terrain::LevelPath(dir, 2)))) return 0;
  std::uint64_t entries = o2.Size() / 4;
  int blocks = 0;
  while (static_cast<std::uint64_t>(blocks + 1) * static_cast<std::uint64_t>(blocks + 1) <= entries) ++blocks;
  return blocks;
}

int Run(const std::string& dir, const std::string& dedFile) {
  elevtool::RunSettings settings;
  elevtool::DiscoveredTheater theater;
  theater.theaterDir = dir;
  int blocks = Level2Blocks(dir);
  theater.geometry.level2Blocks = theater.geometry.levelBlocks = blocks;
  theater.geometry.level2Posts = theater.geometry.levelPosts = 16 * blocks;
  if (!dedFile.empty()) {
    settings.elevationMode = true;
    settings.multiLevel = true;
    settings.lastLevel = 5;
    settings.mapFile = dedFile;
  }
  platform::RecordingMessages messages;
  platform::NullProgress progress;
  auto start = std::chrono::steady_clock::now();
  elevtool::RunJobs(settings, theater, {messages, progress});
  double seconds = Seconds(start);
  for (const auto& box : messages.shown) std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
  std::printf("seconds %.3f peak_rss_mib %ld boxes %zu\n", seconds, PeakRssMiB(), messages.shown.size());
  return messages.shown.empty() ? 0 : 1;
}

bool LoadLevel0(const std::string& dir, elevtool::LevelMatrix& matrix) {
  elevtool::TheaterMapInfo map;
  platform::RecordingMessages messages;
  elevtool::ReadTheaterMap(terrain::MapPath(dir), map, messages);
  elevtool::LevelFiles files;
  elevtool::SetTheaterLevelPaths(files, dir, 0);
  if (!files.level.Open(files.levelPath) || !files.offsets.Open(files.offsetPath)) return false;
  int blocks = 4 * Level2Blocks(dir);
  platform::NullProgress progress;
  return elevtool::LoadLevel(files, {blocks, blocks, map.Layout()}, matrix, progress, messages) ==
         elevtool::LevelIoResult::Done;
}

int Kernel(const std::string& dir) {
  elevtool::LevelMatrix matrix;
  if (!LoadLevel0(dir, matrix)) return 1;
  platform::NullProgress progress;
  double best = 1e30;
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    elevtool::RecalculateNormals(matrix, false, progress);
    best = std::min(best, Seconds(start));
  }
  std::printf("threads %d posts %zu seconds %.4f ns_per_post %.3f\n", platform::ParallelThreads(), matrix.Count(),
              best, best * 1e9 / static_cast<double>(matrix.Count()));
  return 0;
}

int Export(const std::string& dir, const std::string& out) {
  elevtool::LevelMatrix matrix;
  if (!LoadLevel0(dir, matrix)) return 1;
  std::ofstream raw(out, std::ios::binary);
  raw.write(reinterpret_cast<const char*>(matrix.Elevations()),
            static_cast<std::streamsize>(matrix.Count() * sizeof(std::int16_t)));
  std::ofstream hdr(out + ".hdr");
  hdr << "ENVI\nsamples = " << matrix.PostsAcross() << "\nlines = " << matrix.PostsDown()
      << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 2\n"
         "interleave = bsq\nbyte order = 0\n";
  return raw && hdr ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const platform::ThreadLimit threads;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "normals-run") return Run(args[1], "");
  if (args.size() == 3 && args[0] == "elev-run") return Run(args[1], args[2]);
  if (args.size() == 2 && args[0] == "normals-kernel") return Kernel(args[1]);
  if (args.size() == 3 && args[0] == "export-level0") return Export(args[1], args[2]);
  std::fprintf(stderr,
               "usage: elevtool_bench normals-run DIR | elev-run DIR DED | normals-kernel DIR | "
               "export-level0 DIR OUT\n");
  return 2;
}
