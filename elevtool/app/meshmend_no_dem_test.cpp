// End-to-end runs of a meshmend built without GDAL: a raster DEM gets the box of a file
// that is no DED and nothing is written, --resampling is a line not understood, and the
// help says that the raster DEM import is not part of the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/testing/meshmend_run.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/subcommand_line.h"
#include "platform/testing/temp_dir.h"
#include "tools/theater_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace texts = elevtool::texts;
using meshmend_testing::FilesBelow;
using meshmend_testing::RunOptions;
using meshmend_testing::RunResult;
using testing_support::TempDir;
using testing_support::WriteBytes;

class MeshmendWithoutDems : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work);
    fixtures::MakeTheaterOptions options;
    options.dir = theater;
    options.blocks = 8;
    options.allLevels = true;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
    // The head of a little-endian TIFF: neither a DED nor a BMP.
    fs::create_directories(dir / "maps");
    WriteBytes(tiff, {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0});
  }
  RunResult Run(const std::vector<std::string>& args) {
    RunOptions options;
    options.cwd = work;
    options.prefix = dir / "prefix";
    return meshmend_testing::RunProgram(args, options);
  }

  TempDir dir;
  std::string work = dir / "work";
  /// The registry's current theater, for the simulator's form.
  meshmend_testing::Installation installation{dir / "prefix"};
  std::string theater = installation.Theater("Fixture");
  std::string tiff = dir / "maps/dem.tif";
};

TEST_F(MeshmendWithoutDems, ARasterDemIsRefusedAsNoDedAndNothingIsWritten) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {{"elev", "--level", "2", "--theater", theater, tiff}, 1},
      {{"elevsave", "--level", "0", "--theater", theater, tiff, dir / "maps/saved.dat"}, 1},
      {{"~Elev=-2", "~" + tiff}, 1},
  };
  const auto before = FilesBelow(dir / "prefix");
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_TRUE(run.Says(meshmend_testing::Box(texts::kNotDed, {tiff}))) << run.err;
    EXPECT_EQ(FilesBelow(dir / "prefix"), before);
    EXPECT_FALSE(fs::exists(dir / "maps/saved.dat"));
  }
}

TEST_F(MeshmendWithoutDems, ResamplingIsALineNotUnderstood) {
  const auto before = FilesBelow(dir / "prefix");
  for (const char* sub : {"elev", "elevsave"}) {
    std::vector<std::string> args = {sub, "--resampling", "near", "--level", "0", "--theater", theater, tiff};
    if (std::string(sub) == "elevsave") args.push_back(dir / "maps/saved.dat");
    const RunResult run = Run(args);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.err, "meshmend " + std::string(sub) + ": --resampling: this build reads no raster DEMs\n" +
                           elevtool::SubcommandUsage(sub) + "\n");
    EXPECT_EQ(FilesBelow(dir / "prefix"), before);
  }
  const RunResult help = Run({"--help"});
  EXPECT_EQ(help.exitCode, 0) << help.err;
  EXPECT_EQ(help.out, meshmend::Usage(elevtool::RasterDems::LeftOut));
  const RunResult elevHelp = Run({"elev", "--help"});
  EXPECT_EQ(elevHelp.out, elevtool::SubcommandHelp("elev", elevtool::RasterDems::LeftOut));
}

}  // namespace
