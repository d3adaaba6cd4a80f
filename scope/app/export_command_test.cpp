/*
 * Tests the export command by running it on generated theaters and reading the results back with
 * GDAL. Successful exports are compared post by post or unit by unit with their source, while
 * failing runs are judged by exit code and message. Snapshots of the files, taken before a run and
 * compared after it, show whether the command changed anything it should leave alone.
 */
#include "scope/app/export_command.h"

#include <gdal.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/line_width.h"
#include "platform/testing/program_run.h"
#include "platform/testing/temp_dir.h"
#include "scope/app/scope_command_run.h"
#include "terrain/level_reader.h"
#include "terrain/level_paths.h"
#include "terrain/testing/file_states.h"
#include "tools/theater_fixture.h"

namespace scope {
namespace {

using testing_commands::RunCommand;
using testing_support::TempDir;

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value. A failure here is therefore reported, but the test goes on with the path.
std::string MakeFixture(const TempDir& dir, int layout) {
  fixtures::MakeTheaterOptions options;
  options.dir = dir / "theater";
  options.blocks = 8;
  options.layout = layout;
  options.allLevels = true;
  std::string error;
  EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  return options.dir;
}

// gdalinfo, a reader of its own, sees the SRS, the unit and every post of the level.
TEST(ExportCommand, WritesAGeoTiffThatGdalReadsPostByPost) {
  // Both post layouts are crossed with a low, a middle and the highest level, each in a fresh
  // directory so that no earlier output can be mistaken for this one.
  for (int layout : {7, 9})
    for (int level : {0, 2, 5}) {
      TempDir dir;
      const std::string theater = MakeFixture(dir, layout);
      // Taken after the fixture is built, so a difference later can come only from the export.
      const auto before = testing_support::FilesBelow(theater);
      const std::string out = dir / "level.tif";
      const auto run = RunCommand(RunExportCommand, {theater, "--level", std::to_string(level), out});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(theater)), "");

      const auto info = testing_support::RunCommand("gdalinfo " + out);
      ASSERT_EQ(info.exitCode, 0) << info.output;
      EXPECT_NE(info.output.find("Driver: GTiff"), std::string::npos) << info.output;
      EXPECT_NE(info.output.find("ID[\"EPSG\",4326]"), std::string::npos) << info.output;
      EXPECT_NE(info.output.find("Type=Int16"), std::string::npos) << info.output;
      EXPECT_NE(info.output.find("Unit Type: ft"), std::string::npos) << info.output;

      terrain::LevelReader reader;
      // The reader is given the layout the fixture was built with; reading with the other one
      // would make the expected values themselves wrong.
      reader.SetLayout(layout == 9 ? terrain::PostLayout::Nine : terrain::PostLayout::Seven);
      ASSERT_TRUE(reader.Open(terrain::LevelPath(theater, level), platform::MapMode::ReadOnly));
      const int posts = reader.PostsPerSide();
      GDALDatasetH dataset = GDALOpen(out.c_str(), GA_ReadOnly);
      ASSERT_NE(dataset, nullptr);
      ASSERT_EQ(GDALGetRasterXSize(dataset), posts);
      // Row-major storage for the whole band: the pixel at column x of row r is at r * posts + x.
      std::vector<std::int16_t> values(static_cast<std::size_t>(posts) * posts);
      ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, posts, posts, values.data(), posts, posts,
                             GDT_Int16, 0, 0),
                CE_None);
      GDALClose(dataset);
      int wrong = 0;
      for (int y = 0; y < posts; ++y)
        for (int x = 0; x < posts; ++x) {
          terrain::TerrainPost post;
          ASSERT_TRUE(reader.ReadPost(x, y, post));
          // Image rows run from north to south while level rows start in the south, so the row is
          // flipped. With 16 posts a side, level row 0 is image row 15. Mismatches are added up to
          // give one failure with a total instead of one for each post.
          wrong += values[static_cast<std::size_t>(posts - 1 - y) * posts + x] != post.elevation;
        }
      EXPECT_EQ(wrong, 0) << "layout " << layout << " level " << level;
    }
}

// Exports the same level twice, once in each unit, and compares the two files with each other
// rather than with the theater.
TEST(ExportCommand, MetresAreFloat32FeetOver3_28084) {
  TempDir dir;
  const std::string theater = MakeFixture(dir, 9);
  const std::string feetPath = dir / "feet.tif", metresPath = dir / "metres.tif";
  ASSERT_EQ(RunCommand(RunExportCommand, {theater, "--level", "3", feetPath}).exitCode, 0);
  // Here the flag comes first and the level is joined with "=", so the other accepted spelling and
  // order are run as well.
  const auto run = RunCommand(RunExportCommand, {theater, "--metres", "--level=3", metresPath});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto info = testing_support::RunCommand("gdalinfo " + metresPath);
  EXPECT_NE(info.output.find("Type=Float32"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("Unit Type: metre"), std::string::npos) << info.output;
  std::vector<double> feet(64 * 64), metres(64 * 64);  // level 3: 4 blocks a side
  // Both bands are read as doubles, whatever their stored type, so one loop serves the int16 and
  // the float32 file.
  for (auto [path, values] : {std::pair{feetPath, &feet}, std::pair{metresPath, &metres}}) {
    GDALDatasetH dataset = GDALOpen(path.c_str(), GA_ReadOnly);
    ASSERT_NE(dataset, nullptr);
    ASSERT_EQ(GDALGetRasterXSize(dataset), 64);
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(dataset, 1), GF_Read, 0, 0, 64, 64, values->data(), 64, 64, GDT_Float64,
                           0, 0),
              CE_None);
    GDALClose(dataset);
  }
  bool someHigh = false;
  for (std::size_t i = 0; i < feet.size(); ++i) {
    // The expected value goes through float as the stored one does, which allows an exact
    // comparison: 100 feet become about 30.48 metres, rounded to the nearest float. Without the
    // inner cast the double would keep digits the file can't hold.
    EXPECT_EQ(metres[i], static_cast<double>(static_cast<float>(feet[i] / 3.28084))) << i;
    // Guards against a flat level at zero, where feet and metres would agree whatever the
    // conversion did.
    someHigh = someHigh || feet[i] > 100;
  }
  EXPECT_TRUE(someHigh);
}

TEST(ExportCommand, RefusesALineItDoesNotWhollyUnderstand) {
  TempDir dir;
  const std::string theater = dir / "theater";
  const std::string out = dir / "out.tif";
  // `says` is a piece of the expected message. In the case with "--level" directly before the
  // path, the option takes the path as its value, so just one operand is left and OUT.tif is what
  // is missing.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "DIR is missing"},
      {{theater, "--level", "0"}, "OUT.tif is missing"},
      {{theater, "--level", "0", out, out}, "an extra operand"},
      {{theater, out}, "--level is needed"},
      {{theater, "--level", "9", out}, "--level \"9\""},
      {{theater, "--level", out}, "OUT.tif is missing"},
      {{theater, "--level", "0", "--metres=yes", out}, "unknown option --metres=yes"},
      {{theater, "--level", "0", "--feet", out}, "unknown option --feet"},
      {{theater, "--level", "0", "--metres", "--metres", out}, "--metres given twice"},
      {{theater, "--level", "0", "--view", "hillshade", out}, "unknown option --view"},
  };
  // An empty directory is enough, because these lines are refused before the theater is read.
  std::filesystem::create_directories(theater);
  for (const auto& c : cases) {
    const auto run = RunCommand(RunExportCommand, c.args);
    EXPECT_EQ(run.exitCode, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: theaterscope export"), std::string::npos) << run.err;
    EXPECT_EQ(testing_support::LinesWiderThan(run.err, 79), std::vector<std::string>{}) << run.err;
  }
  // One check after the loop covers the whole table, since the cases share the same output path.
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ExportCommand, AnOutputThatCannotBeWrittenLeavesEveryFileAsItWas) {
  TempDir dir;
  const std::string theater = MakeFixture(dir, 9);
  std::filesystem::create_directories(dir / "adir");
  const auto before = testing_support::FilesBelow(dir.Path().string());
  // The first target lies in a directory that doesn't exist; the second is itself a directory.
  // They fail for different reasons but must give the same message.
  for (const std::string& target : {dir / "missing/out.tif", dir / "adir"}) {
    const auto run = RunCommand(RunExportCommand, {theater, "--level", "1", target});
    EXPECT_EQ(run.exitCode, 1) << target;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the text.
    EXPECT_EQ(run.err.rfind("theaterscope export: cannot write " + target, 0), 0u) << run.err;
  }
  EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(dir.Path().string())), "");
}

TEST(ExportCommand, ALevelItCannotReadIsNamed) {
  TempDir dir;
  fixtures::MakeTheaterOptions options;
  options.dir = dir / "theater";
  options.blocks = 4;  // level 5 has 4 / 8 blocks a side: none
  options.allLevels = true;
  std::string error;
  ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  // Level 1 now has no file, while level 5 has one without posts; the two cases need different
  // messages.
  std::filesystem::remove(terrain::LevelPath(options.dir, 1));
  // Taken after the removal, so the missing level isn't counted as a change made by the export.
  const auto before = testing_support::FilesBelow(dir.Path().string());
  const struct {
    int level;
    const char* says;
  } cases[] = {{5, "theater.l5 holds no posts"}, {1, "theater.l1"}};
  for (const auto& c : cases) {
    const auto run = RunCommand(RunExportCommand, {options.dir, "--level", std::to_string(c.level), dir / "out.tif"});
    EXPECT_EQ(run.exitCode, 1) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(dir.Path().string())), "");
}

}  // namespace
}  // namespace scope
