// End-to-end runs of meshmend on raster DEMs made with GDAL: the md5 of every file before
// and after a finished run (only the level's pair changes, in both command-line forms), a
// refusal, a file GDAL cannot read and an interrupt during the warp (nothing changes).
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/testing/meshmend_run.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/testing/test_dem.h"
#include "elevtool/theater_extent.h"
#include "elevtool/theater_map_reader.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/level_paths.h"
#include "tools/theater_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace texts = elevtool::texts;
using meshmend_testing::Box;
using meshmend_testing::FilesBelow;
using meshmend_testing::FileState;
using meshmend_testing::LevelName;
using meshmend_testing::RunOptions;
using meshmend_testing::RunResult;
using meshmend_testing::TemporariesBelow;
using testing_support::TempDir;

using Files = std::map<std::string, FileState>;

// Gives each test its own directory with a registry prefix, a working directory, a theater of
// eight blocks with all levels, and a DEM that overlaps it. The theater lies outside the prefix,
// so a run has to name it with --theater unless the test copies it to where the registry points.
class MeshmendDem : public ::testing::Test {
 protected:
  void SetUp() override {
    meshmend_testing::WriteText(prefix + "/system.reg", meshmend_testing::SystemReg("Fixture"));
    fs::create_directories(work);
    MakeTheater(theater);
    elevtool::TheaterMapInfo map;
    platform::RecordingMessages messages;
    // The extent is computed from the map just written, so the DEM is placed relative to the
    // theater and not at fixed coordinates.
    ASSERT_TRUE(elevtool::ReadTheaterMap(terrain::MapPath(theater), map, messages));
    extent = elevtool::ComputeTheaterExtent(map.feet, map.originLatitude, map.originLongitude);
    // Begins 0.1 degrees west and north of the theater's north-west corner, and so reaches 0.6
    // degrees east and 0.5 degrees south of it.
    ASSERT_TRUE(elevtool::testing_dem::WriteDem(DemAt(extent.originLongitude - 0.1, extent.northLatitude + 0.1), dem));
  }
  static void MakeTheater(const std::string& where) {
    fixtures::MakeTheaterOptions options;
    options.dir = where;
    options.blocks = 8;
    options.allLevels = true;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  }
  /// Metres over 0.7 x 0.6 degrees from the corner (left, top), in 0.0005-degree pixels.
  static elevtool::testing_dem::DemDescription DemAt(double left, double top) {
    elevtool::testing_dem::DemDescription d;
    d.left = left, d.top = top, d.pixelWidth = d.pixelHeight = 0.0005, d.width = 1400, d.height = 1200;
    // A plane rising to the right and downwards, from 150 at pixel (0, 0) to 649.625 at (1399,
    // 1199). Neighbouring pixels differ, so the choice of resampling method can show in the
    // result.
    d.value = [](int x, int y) { return 150 + 0.25 * x + 0.125 * y; };
    return d;
  }
  // The directory and prefix are set last, so a test may pass its own onLine but cannot point the
  // run outside the fixture.
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {}) {
    options.cwd = work;
    options.prefix = prefix;
    return meshmend_testing::RunProgram(args, options);
  }

  // Declared first because the paths below are built from it, and members are initialised in order
  // of declaration.
  TempDir dir;
  std::string prefix = dir / "prefix";
  std::string work = dir / "work";
  std::string theater = dir / "theater";
  std::string dem = dir / "dem.tif";
  elevtool::TheaterExtent extent;
};

TEST_F(MeshmendDem, AFinishedRunChangesOnlyTheLevelsPair) {
  const Files before = FilesBelow(theater);
  std::map<std::string, Files> finished;
  // The empty method leaves --resampling out, so the default is run beside "near", each on a fresh
  // copy of the theater.
  for (const char* method : {"", "near"}) {
    SCOPED_TRACE(method);
    const std::string copy = dir / ("copy" + std::string(method));
    fs::copy(theater, copy, fs::copy_options::recursive);
    std::vector<std::string> args = {"elev", "--level", "2", "--theater", copy, dem};
    if (*method != '\0') args.insert(args.begin() + 1, {"--resampling", method});
    RunResult run = Run(args);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const Files after = FilesBelow(copy);
    ASSERT_EQ(after.size(), before.size());
    // One comparison checks both directions: the file of level 2 must differ, and every other must
    // be as it was. With the equal counts above, it also shows that no file was added or lost.
    for (const auto& [name, state] : before) EXPECT_EQ(after.at(name) != state, name == LevelName(2)) << name;
    EXPECT_TRUE(TemporariesBelow(copy).empty());
    finished[method] = after;
  }
  // Shows that the option has an effect; if it were ignored, both runs would still pass the checks
  // in the loop.
  EXPECT_NE(finished[""].at(LevelName(2)), finished["near"].at(LevelName(2)));

  // The simulator's form takes the same file and leaves the same bytes.
  const std::string registryTheater = prefix + "/dosdevices/c:/Sim/terrdata/Fixture";
  // This form names no theater, so the copy has to lie where the registry entry leads, on drive C:
  // of the prefix.
  fs::create_directories(fs::path(registryTheater).parent_path());
  fs::copy(theater, registryTheater, fs::copy_options::recursive);
  RunResult run = Run({"~Elev=2", "~" + dem});
  // 1 is this form's status after a finished run as well as a failed one, so the proof of success
  // is the comparison of files that follows.
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(FilesBelow(registryTheater), finished[""]);
}

TEST_F(MeshmendDem, RefusalsLeaveEveryFileAsItWas) {
  const std::string far = dir / "far.tif", notRaster = dir / "notes.tif", saved = dir / "out/saved.dat";
  // The corner at 10 degrees east, 50 north puts this DEM far from the theater, while the file
  // itself is a good raster.
  ASSERT_TRUE(elevtool::testing_dem::WriteDem(DemAt(10.0, 50.0), far));
  meshmend_testing::WriteText(notRaster, "these are notes, not a raster\n");
  // Made beforehand, so that the elevsave case is refused for its DEM and not for a missing
  // directory.
  fs::create_directories(dir / "out");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {"a DEM wholly outside", {"elev", "--level", "2", "--theater", theater, far}, far + " covers none of"},
      {"a DEM wholly outside, levels 0 to 2", {"elev", "--levels", "0-2", "--theater", theater, far},
       far + " covers none of"},
      {"a DEM wholly outside, saved", {"elevsave", "--level", "0", "--theater", theater, far, saved},
       far + " covers none of"},
      {"no raster", {"elev", "--level", "2", "--theater", theater, notRaster}, Box(texts::kNotDed, {notRaster})},
  };
  // Taken once for all cases, which share the one theater: a change left by any case would show in
  // its own comparison.
  const Files before = FilesBelow(theater);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_TRUE(run.Says(c.said)) << run.err;
    EXPECT_EQ(FilesBelow(theater), before);
    // Matters for the elevsave case, which may leave neither saved.dat nor a temporary beside it.
    EXPECT_TRUE(FilesBelow(dir / "out").empty());
  }
}

// Ctrl-C while the DEM is warped: the run ends with 130 and no file has changed.
TEST_F(MeshmendDem, AnInterruptDuringTheWarpChangesNothing) {
  const Files before = FilesBelow(theater);
  RunOptions options;
  bool sent = false;
  options.onLine = [&](pid_t pid, const std::string& line) {
    // The stage line tells that the warp has begun. Only one signal is sent, since a second would
    // end the program at once by another path than the one tested here.
    if (line.starts_with(texts::kDemStage) && !sent) {
      sent = true;
      kill(pid, SIGINT);
    }
  };
  RunResult run = Run({"elev", "--level", "0", "--theater", theater, dem}, options);
  // Checked first: had the stage line never come, the unchanged files would say nothing about an
  // interrupt.
  ASSERT_TRUE(sent) << run.err;
  // 128 plus 2, the number of SIGINT.
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_EQ(FilesBelow(theater), before);
  EXPECT_TRUE(TemporariesBelow(theater).empty());
}

}  // namespace
