// Drives meshmend's engine without a window for the benchmarks and prints one line of
// figures per call:
//   elevtool_bench normals-run THEATER_DIR          Normals run over levels 0 to 5
//   elevtool_bench elev-run THEATER_DIR DED_FILE    Elev run over levels 0 to 5 (level -5)
//   elevtool_bench normals-kernel THEATER_DIR       level 0's normals alone, ns per post
//   elevtool_bench export-level0 THEATER_DIR OUT    level 0's elevations as a raw int16
//                                                   grid with an ENVI header (OUT.hdr)
//   elevtool_bench dem-area THEATER_DIR MARGIN      level 0's posts, their cells' bounds and
//                                                   the whole-degree cells that hold the
//                                                   theater and MARGIN degrees around it
//   elevtool_bench write-dem OUT SOUTH WEST LAT_CELLS LON_CELLS
//                                                   a one-arc-second GeoTIFF of hills there
//   elevtool_bench timed LOG PROGRAM ARG...         runs PROGRAM, its output to LOG: its
//                                                   wall time, peak RSS and exit code
// THEATER_THREADS limits the threads as everywhere.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "elevtool/job_engine.h"
#include "elevtool/level_io.h"
#include "bench/elevtool/relief_dem.h"
#include "elevtool/normals.h"
#include "elevtool/post_geometry.h"
#include "elevtool/theater_extent.h"
#include "elevtool/theater_map_reader.h"
#include "platform/parallel.h"
#include "platform/progress.h"
#include "platform/testing/recording.h"
#include "terrain/level_paths.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Linux counts ru_maxrss in KiB, so the division gives MiB, rounded down. The figure is the
// process's high-water mark since it started, so memory used before the timed part counts too.
long PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Derives level 2's blocks per side from the size of its offset file, which holds 4 bytes per
// block in a square: 1024 bytes are 256 entries, so 16 blocks. A file that does not open gives 0.
int Level2Blocks(const std::string& dir) {
  elevtool::TerrainFile o2;
  if (!o2.Open(terrain::OffsetPathFor(terrain::LevelPath(dir, 2)))) return 0;
  std::uint64_t entries = o2.Size() / 4;
  // An integer square root by counting up, rounded down: 300 entries give 17, as 18 * 18 = 324 is
  // too many. The products are 64-bit, so they cannot overflow an int.
  int blocks = 0;
  while (static_cast<std::uint64_t>(blocks + 1) * static_cast<std::uint64_t>(blocks + 1) <= entries) ++blocks;
  return blocks;
}

// An empty dedFile leaves the settings at their defaults, which is the normals run. Success is
// judged by the message boxes alone: one recorded box, whatever it says, makes the result 1.
int Run(const std::string& dir, const std::string& dedFile) {
  elevtool::RunSettings settings;
  elevtool::DiscoveredTheater theater;
  theater.theaterDir = dir;
  int blocks = Level2Blocks(dir);
  // Level and level 2 start with the same figures, at 16 posts to a block's side: 16 blocks make
  // 256 posts.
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
  // The boxes go to stderr so that stdout keeps its single line of figures.
  for (const auto& box : messages.shown) std::fprintf(stderr, "%s: %s\n", box.caption.c_str(), box.text.c_str());
  std::printf("seconds %.3f peak_rss_mib %ld boxes %zu\n", seconds, PeakRssMiB(), messages.shown.size());
  return messages.shown.empty() ? 0 : 1;
}

// The map is read before the level because the load needs the map's post layout.
bool LoadLevel0(const std::string& dir, elevtool::LevelMatrix& matrix) {
  elevtool::TheaterMapInfo map;
  platform::RecordingMessages messages;
  elevtool::ReadTheaterMap(terrain::MapPath(dir), map, messages);
  elevtool::LevelFiles files;
  elevtool::SetTheaterLevelPaths(files, dir, 0);
  if (!files.level.Open(files.levelPath) || !files.offsets.Open(files.offsetPath)) return false;
  // Level 0 has four times level 2's blocks per side: 16 become 64, or 1024 posts a side.
  int blocks = 4 * Level2Blocks(dir);
  platform::NullProgress progress;
  return elevtool::LoadLevel(files, {blocks, blocks, map.Layout()}, matrix, progress, messages) ==
         elevtool::LevelIoResult::Done;
}

// Loads once, outside the clock, then repeats the calculation on the same matrix and keeps the
// fastest of three rounds, the one least disturbed by other work on the machine.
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
  // For example, 0.01 s over 1024 * 1024 posts is about 9.537 ns per post.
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
  // Data type 2 is a signed 16-bit integer and byte order 0 is little-endian. The grid above is
  // written straight from memory, so the two agree on a little-endian host.
  hdr << "ENVI\nsamples = " << matrix.PostsAcross() << "\nlines = " << matrix.PostsDown()
      << "\nbands = 1\nheader offset = 0\nfile type = ENVI Standard\ndata type = 2\n"
         "interleave = bsq\nbyte order = 0\n";
  return raw && hdr ? 0 : 1;
}

// The whole text must be one number that fits an int: "-34" passes, while "12x", "+5", an empty
// text and an overflowing number fail.
bool ReadInt(const std::string& text, int& value) {
  const char* end = text.data() + text.size();
  auto [at, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && at == end;
}

int DemArea(const std::string& dir, const std::string& marginText) {
  char* end = nullptr;
  const double margin = std::strtod(marginText.c_str(), &end);
  // Refuses empty text, trailing characters and negative margins. The comparison is negated so
  // that a NaN, for which every >= is false, is refused as well.
  if (end == marginText.c_str() || *end != '\0' || !(margin >= 0)) {
    std::fprintf(stderr, "dem-area: %s is no margin in degrees\n", marginText.c_str());
    return 2;
  }
  elevtool::TheaterMapInfo map;
  platform::RecordingMessages messages;
  if (!elevtool::ReadTheaterMap(terrain::MapPath(dir), map, messages)) {
    std::fprintf(stderr, "dem-area: %s has no whole header\n", terrain::MapPath(dir).c_str());
    return 1;
  }
  const elevtool::TheaterExtent extent =
      elevtool::ComputeTheaterExtent(map.feet, map.originLatitude, map.originLongitude);
  const std::int32_t posts = 4 * 16 * Level2Blocks(dir);
  const std::array<double, 4> te = elevtool::PostCellBounds(elevtool::PostGeometryOf(extent, posts));
  // Each edge takes the outer of the post cells' bound and the theater's extent, then the margin,
  // then rounds outward. A south edge of 36.98 with margin 0.1 gives 36, and a north edge of 40.2
  // gives 41, so lat_cells is 5. floor matters below zero: -0.3 becomes -1, where a plain cast
  // would give 0.
  const int south = static_cast<int>(std::floor(std::min<double>(te[1], extent.originLatitude) - margin));
  const int west = static_cast<int>(std::floor(std::min<double>(te[0], extent.originLongitude) - margin));
  const int north = static_cast<int>(std::ceil(std::max<double>(te[3], extent.northLatitude) + margin));
  const int east = static_cast<int>(std::ceil(std::max<double>(te[2], extent.eastLongitude) + margin));
  // 17 significant digits let a reader get back exactly the same doubles.
  std::printf("posts %d te %.17g %.17g %.17g %.17g south %d west %d lat_cells %d lon_cells %d\n", posts, te[0],
              te[1], te[2], te[3], south, west, north - south, east - west);
  return 0;
}

// Reads args by position, with the command word at 0, so it relies on main having checked that
// there are six. The pixel size stays at the area's default.
int WriteDem(const std::vector<std::string>& args) {
  bench::ReliefDemArea area;
  if (!ReadInt(args[2], area.south) || !ReadInt(args[3], area.west) || !ReadInt(args[4], area.latitudeCells) ||
      !ReadInt(args[5], area.longitudeCells) || area.latitudeCells < 1 || area.longitudeCells < 1) {
    std::fprintf(stderr, "write-dem: the corner and the cells are whole numbers, the cells 1 or more\n");
    return 2;
  }
  std::string error;
  if (bench::WriteReliefDem(area, args[1], &error)) return 0;
  std::fprintf(stderr, "write-dem: %s\n", error.c_str());
  return 1;
}

/// Runs the program with its stdout and stderr to `log`; prints its wall time, its own peak
/// RSS (not the driver's) and its exit code.
int Timed(const std::string& log, const std::vector<std::string>& command) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the opening of stdout: stderr then shares that open file and its offset, so the
  // two streams append to one log instead of overwriting each other.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // An empty stdin keeps the program from waiting for input or reading the driver's.
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // The pointers refer to the strings in command, which outlive the spawn. The array needs its
  // closing null, and main passes at least one word, so argv[0] is a program name.
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  // Searches PATH for the program and returns an error number instead of setting errno. The clock
  // is already running, so the cost of starting the program is part of its time.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "timed: cannot start %s\n", argv[0]);
    return 1;
  }
  int status = 0;
  rusage usage{};
  pid_t waited = 0;
  // A signal can interrupt the wait, which is then taken up again. wait4 fills usage for this one
  // child, which getrusage on the driver itself would not give.
  do {
    waited = wait4(pid, &status, 0, &usage);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) {
    std::fprintf(stderr, "timed: lost %s: %s\n", argv[0], std::strerror(errno));
    return 1;
  }
  const double seconds = Seconds(start);
  // A program ended by a signal gets the shell's convention of 128 plus the signal number:
  // SIGKILL, 9, prints as 137.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::printf("seconds %.3f peak_rss_mib %ld exit %d\n", seconds, usage.ru_maxrss / 1024, code);
  // Any failure becomes 1 here; the program's own code is in the printed line.
  return code == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // A named local, so it lives until main returns and spans whichever command runs.
  const platform::ThreadLimit threads;
  std::vector<std::string> args(argv + 1, argv + argc);
  // A command with the wrong number of arguments matches no line here and falls through to the
  // usage text and code 2.
  if (args.size() == 2 && args[0] == "normals-run") return Run(args[1], "");
  if (args.size() == 3 && args[0] == "elev-run") return Run(args[1], args[2]);
  if (args.size() == 2 && args[0] == "normals-kernel") return Kernel(args[1]);
  if (args.size() == 3 && args[0] == "export-level0") return Export(args[1], args[2]);
  if (args.size() == 3 && args[0] == "dem-area") return DemArea(args[1], args[2]);
  if (args.size() == 6 && args[0] == "write-dem") return WriteDem(args);
  if (args.size() >= 3 && args[0] == "timed") return Timed(args[1], {args.begin() + 2, args.end()});
  std::fprintf(stderr,
               "usage: elevtool_bench normals-run DIR | elev-run DIR DED | normals-kernel DIR | "
               "export-level0 DIR OUT | dem-area DIR MARGIN | write-dem OUT S W LAT_CELLS LON_CELLS | "
               "timed LOG PROGRAM ARG...\n");
  return 2;
}
