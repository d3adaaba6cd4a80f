/*
 * Tests the render command by running it on small theaters and reading the images back. Sizes and
 * band counts are checked for the views, while the hillshade is also compared with hand-worked
 * values and with gdaldem, and the far tiles with their palette. The remaining tests feed it bad
 * lines and unusable files, and use file snapshots to see that such runs leave nothing behind.
 */
#include "scope/app/render_command.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

#include "elevtool/testing/level_files_for_tests.h"
#include "platform/testing/line_width.h"
#include "platform/testing/program_run.h"
#include "platform/testing/temp_dir.h"
#include "scope/app/scope_command_run.h"
#include "scope/gdal_output.h"
#include "scope/render_level.h"
#include "terrain/level_paths.h"
#include "terrain/testing/file_states.h"
#include "tools/theater_fixture.h"

namespace scope {
namespace {

using testing_commands::ReadRaster;
using testing_commands::RunCommand;
using testing_support::TempDir;

constexpr const char* kUsageStart = "usage: theaterscope render";

/// A make-theater theater of 4 level-2 blocks (64 posts a side), level 2 only.
std::string MakeFixture(const TempDir& dir) {
  fixtures::MakeTheaterOptions options;
  options.dir = dir / "theater";
  options.blocks = 4;
  std::string error;
  // Not fatal, because a function that returns a value can't use ASSERT; a fixture that fails
  // shows up here before the command's own errors do.
  EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  return options.dir;
}

TEST(RenderCommand, EveryViewIsAPostAPixelAndNotBlank) {
  // The hillshade is a single grey band; the other views are in colour and have three.
  const struct {
    const char* view;
    int bands;
  } cases[] = {{"hillshade", 1}, {"elevation", 3}, {"texture", 3}, {"normals", 3}};
  TempDir dir;
  const std::string theater = MakeFixture(dir);
  // The outputs go beside the theater rather than into it, so this snapshot should still match
  // after the four runs.
  const auto before = testing_support::FilesBelow(theater);
  for (const auto& c : cases) {
    const std::string out = dir / (std::string(c.view) + ".png");
    const auto run = RunCommand(RunRenderCommand, {theater, "--level", "2", "--view", c.view, out});
    ASSERT_EQ(run.exitCode, 0) << c.view << ": " << run.err;
    EXPECT_EQ(run.err, "");
    const auto raster = ReadRaster(out);
    EXPECT_EQ(raster.driver, "PNG");
    EXPECT_EQ(raster.width, 64) << c.view;
    EXPECT_EQ(raster.height, 64) << c.view;
    EXPECT_EQ(raster.bands, c.bands) << c.view;
    // The largest count over the bands decides, so an image that varies in just one band still
    // passes. A single value in each band means one flat colour.
    std::size_t distinct = 0;
    for (int b = 0; b < raster.bands; ++b) distinct = std::max(distinct, raster.Distinct(b).size());
    EXPECT_GT(distinct, 1u) << c.view << " is blank";
  }
  EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(theater)), "");
  // Looks through the whole test directory, since the temporary is made beside the output and not
  // inside the theater.
  EXPECT_TRUE(testing_support::TemporariesBelow(dir.Path().string()).empty());
}

TEST(RenderCommand, ScaleGivesAPixelPerSquareOfPosts) {
  // The side is 64 divided by the scale and rounded up. Scale 3 gives 21 full squares and one post
  // left over, hence 22 pixels; 1000 is capped to the 64 posts and gives one.
  const struct {
    const char* scale;
    int side;
  } cases[] = {{"1", 64}, {"2", 32}, {"3", 22}, {"64", 1}, {"1000", 1}};
  TempDir dir;
  const std::string theater = MakeFixture(dir);
  for (const char* view : {"hillshade", "elevation", "texture", "normals"})
    for (const auto& c : cases) {
      // The same path is used throughout, so runs after the first also have to replace an existing
      // image.
      const std::string out = dir / "scaled.png";
      const auto run = RunCommand(RunRenderCommand, {theater, "--level=2", "--view", view, "--scale", c.scale, out});
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const auto raster = ReadRaster(out);
      EXPECT_EQ(raster.width, c.side) << view << " --scale " << c.scale;
      EXPECT_EQ(raster.height, c.side) << view << " --scale " << c.scale;
    }
}

// A roof: its western half rises to the ridge at x = 32 and faces west, toward the
// north-western sun; its eastern half faces away. North up: the level's row 0 is the
// image's bottom row, so a ridge running east-west shows its sunny northern face on top.
TEST(RenderCommand, HillshadeIsLitFromTheNorthWest) {
  using elevtool::testing_levels::WriteLevel;
  using elevtool::testing_levels::WriteMap;
  // The two cases turn the same roof by a quarter. Because the sun stands in the north-west, both
  // must give the same pair of greys, and a swapped or mirrored axis would show in one of them.
  const struct {
    const char* name;
    bool ridgeNorthSouth;
  } cases[] = {{"ridge north to south", true}, {"ridge west to east", false}};
  for (const auto& c : cases) {
    TempDir dir;
    const std::string theater = dir / "theater";
    // 4 feet x 4096 over 64 posts: 256 feet between posts, 100 feet rise a post.
    WriteMap(terrain::MapPath(theater), 4, 4.0f, terrain::PostLayout::Nine);
    WriteLevel(terrain::LevelPath(theater, 2), 4, terrain::PostLayout::Nine, [&](int x, int y) {
      terrain::TerrainPost post;
      // The coordinate that crosses the ridge; the height doesn't depend on the other one.
      const int along = c.ridgeNorthSouth ? x : y;
      // The height climbs from 0 at position 0 to 3200 feet at 32, then falls to 100 at 63. The
      // slope is the same on both sides, so the faces differ only in the direction they look.
      post.elevation = static_cast<std::int16_t>(100 * (32 - std::abs(along - 32)));
      return post;
    });
    const std::string out = dir / "shade.png";
    const auto run = RunCommand(RunRenderCommand, {theater, "--level", "2", "--view", "hillshade", out});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto raster = ReadRaster(out);
    ASSERT_EQ(raster.width, 64);
    // The sunny face and the shaded one, 16 posts either side of the ridge.
    const int sunny = c.ridgeNorthSouth ? raster.At(0, 16, 32) : raster.At(0, 32, 16);
    // For the east-west ridge the shaded sample is image row 48, which is level row 63 - 48 = 15,
    // south of the ridge. Its sunny partner in row 16 is level row 47, to the north. Both lie well
    // away from the ridge and the edges, where the slope changes.
    const int shaded = c.ridgeNorthSouth ? raster.At(0, 48, 32) : raster.At(0, 32, 48);
    // tan(slope) = 100 / 256: 255 (cos 45 cos s + sin 45 sin s cos 45), and its darker twin.
    EXPECT_EQ(sunny, 214) << c.name;
    // With tan s = 0.39, cos s is about 0.931 and sin s about 0.364. The two terms are then about
    // 0.659 and 0.182: their sum times 255 gives 214.4 for the sunny face, and their difference
    // gives 121.6 for the shaded one, rounded to 122.
    EXPECT_EQ(shaded, 122) << c.name;
  }
}

// The same shading as GIS tools give: gdaldem's hillshade of the level's elevations on a
// grid of the post spacing in feet, within the one grey step their rounding may differ by.
TEST(RenderCommand, HillshadeMatchesGdaldemOnTheSameGrid) {
  TempDir dir;
  fixtures::MakeTheaterOptions options;
  options.dir = dir / "theater";
  options.blocks = 8;
  options.seed = 7;
  std::string error;
  ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  // The elevations come through the same reader the command uses, so a disagreement below points
  // to the shading and not to how the level was read.
  RenderLevel level;
  ASSERT_TRUE(level.Open(options.dir, 2, error)) << error;
  const int posts = level.Posts();
  std::vector<std::int16_t> feet = level.Elevations();
  {
    MemDataset mem(posts, posts, 1, GDT_Int16);
    ASSERT_NE(mem.Get(), nullptr);
    // Pixels are as wide as the post spacing in feet, and the heights are in feet too, so gdaldem
    // needs no vertical scale. The negative last term makes rows run southwards, which puts the
    // first row of elevations in the north.
    std::array<double, 6> transform = {0, level.PostSpacingFeet(), 0, 0, 0, -level.PostSpacingFeet()};
    GDALSetGeoTransform(mem.Get(), transform.data());
    ASSERT_EQ(GDALRasterIO(GDALGetRasterBand(mem.Get(), 1), GF_Write, 0, 0, posts, posts, feet.data(), posts, posts,
                           GDT_Int16, 0, 0),
              CE_None);
    ASSERT_TRUE(WriteRaster(mem.Get(), "GTiff", nullptr, dir / "feet.tif", error)) << error;
  }
  // Azimuth 315 and altitude 45 put gdaldem's sun where the hillshade has it, in the north-west
  // and halfway up.
  const auto gdal = testing_support::RunCommand("gdaldem hillshade -q -compute_edges -az 315 -alt 45 " +
                                                (dir / "feet.tif") + " " + (dir / "gdal.tif"));
  ASSERT_EQ(gdal.exitCode, 0) << gdal.output;
  const auto run = RunCommand(RunRenderCommand, {options.dir, "--level", "2", "--view", "hillshade", dir / "ours.png"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto ours = ReadRaster(dir / "ours.png");
  const auto theirs = ReadRaster(dir / "gdal.tif");
  ASSERT_EQ(ours.width, theirs.width);
  int worst = 0;
  // The outermost pixels are left out: they lack neighbours on one side, and the two programs need
  // not fill that gap alike.
  for (int y = 1; y + 1 < posts; ++y)
    for (int x = 1; x + 1 < posts; ++x) worst = std::max(worst, std::abs(ours.At(0, x, y) - theirs.At(0, x, y)));
  EXPECT_LE(worst, 1);
  // Two flat images would also agree, so the shading must show a fair number of greys for the
  // comparison to mean something.
  EXPECT_GT(ours.Distinct(0).size(), 20u);
}

TEST(RenderCommand, FarTilesMakeAnAtlasInThePalette) {
  TempDir dir;
  const std::string theater = MakeFixture(dir);
  std::vector<std::uint8_t> raw(3 * 1024);
  // Fills three tiles of 1024 bytes, which is 32 x 32 pixels, with one palette index each: 1, 2
  // and 3. Index 0 is left out, so a tile that wasn't drawn is less likely to pass for a drawn
  // one.
  for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i / 1024 + 1);
  testing_support::WriteBytes(theater + "/texture/farTiles.raw", raw);
  const std::vector<std::uint8_t> pal = testing_support::ReadBytes(theater + "/texture/farTiles.pal");
  // Taken after the raw tiles are written, as those are the test's own change to the theater.
  const auto before = testing_support::FilesBelow(theater);
  const std::string out = dir / "far.png";
  const auto run = RunCommand(RunRenderCommand, {theater, "--far-tiles", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto raster = ReadRaster(out);
  // Three tiles in rows of two need two rows, so the atlas is 64 pixels each way with its last
  // place unfilled.
  EXPECT_EQ(raster.width, 64);
  EXPECT_EQ(raster.height, 64);
  ASSERT_EQ(raster.bands, 3);
  for (int tile = 0; tile < 3; ++tile) {
    // A point inside the tile, off its centre and edges. Tile 2 starts the second row, so its
    // sample is at x = 5, y = 41.
    const int x = (tile % 2) * 32 + 5, y = (tile / 2) * 32 + 9;
    // Palette entries are four bytes apart and the first three are compared with the bands. Tile 2
    // holds index 3, so its colour is read from bytes 12 to 14.
    for (int b = 0; b < 3; ++b) EXPECT_EQ(raster.At(b, x, y), pal[4 * (tile + 1) + b]) << tile;
  }
  EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(theater)), "");
}

TEST(RenderCommand, RefusesALineItDoesNotWhollyUnderstand) {
  TempDir dir;
  const std::string theater = MakeFixture(dir);
  const std::string out = dir / "out.png";
  // `says` is a piece of the message that must name the problem. The table covers operands,
  // missing options, values out of range or only partly numeric, repeats, and options this command
  // doesn't take. "-1" must be reported as a bad level, which shows that a value may start with a
  // dash.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{}, "DIR is missing"},
      {{theater}, "OUT.png is missing"},
      {{theater, "--level", "2", "--view", "hillshade", out, "extra"}, "an extra operand \"extra\""},
      {{theater, "--view", "hillshade", out}, "--level is needed"},
      {{theater, "--level", "2", out}, "--view is needed"},
      {{theater, "--level", "6", "--view", "hillshade", out}, "--level \"6\""},
      {{theater, "--level", "-1", "--view", "hillshade", out}, "--level \"-1\""},
      {{theater, "--level", "2x", "--view", "hillshade", out}, "--level \"2x\""},
      {{theater, "--level", "2", "--view", "shaded", out}, "--view \"shaded\""},
      {{theater, "--level", "2", "--view", "hillshade", "--scale", "0", out}, "--scale \"0\""},
      {{theater, "--level", "2", "--view", "hillshade", "--scale", "1.5", out}, "--scale \"1.5\""},
      {{theater, "--level", "2", "--view", "hillshade", "--scale", "99999999999", out}, "--scale \"99999999999\""},
      {{theater, "--level", "2", "--view", "hillshade", out, "--scale"}, "--scale needs a value"},
      {{theater, "--level", "2", "--level", "3", "--view", "hillshade", out}, "--level given twice"},
      {{theater, "--far-tiles", "--level", "2", out}, "--far-tiles takes no"},
      {{theater, "--far-tiles=yes", out}, "unknown option --far-tiles=yes"},
      {{theater, "--level", "2", "--view", "hillshade", "--metres", out}, "unknown option --metres"},
  };
  // Covers the theater and the place for the output together, so it would reveal both a changed
  // input and an image written despite the refusal.
  const auto before = testing_support::FilesBelow(dir.Path().string());
  for (const auto& c : cases) {
    const auto run = RunCommand(RunRenderCommand, c.args);
    EXPECT_EQ(run.exitCode, 2) << c.says;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    // The usage text must follow the specific message, so a refused line also shows the accepted
    // forms.
    EXPECT_NE(run.err.find(kUsageStart), std::string::npos) << run.err;
    EXPECT_EQ(testing_support::LinesWiderThan(run.err, 79), std::vector<std::string>{}) << run.err;
  }
  EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(dir.Path().string())), "");
}

TEST(RenderCommand, AFailedRunSaysWhyAndLeavesEveryFileAsItWas) {
  TempDir dir;
  const std::string theater = MakeFixture(dir);
  std::filesystem::create_directories(dir / "adir");
  // Three bytes that aren't a PNG stand in for an earlier output, which the failing runs that name
  // this path must not replace or remove.
  testing_support::WriteBytes(dir / "old.png", {1, 2, 3});
  // The first two cases fail at the output: a missing parent directory, and a directory where the
  // file should go. The other three fail at the input, for want of the level file, the theater or
  // the raw far tiles, and are aimed at an existing file.
  const struct {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{theater, "--level", "2", "--view", "hillshade", dir / "missing/out.png"}, "missing/out.png"},
      {{theater, "--level", "2", "--view", "texture", dir / "adir"}, "adir"},
      {{theater, "--level", "0", "--view", "hillshade", dir / "old.png"}, "theater.l0"},
      {{dir / "nowhere", "--level", "2", "--view", "hillshade", dir / "old.png"}, "nowhere/terrain/theater.map"},
      {{theater, "--far-tiles", dir / "old.png"}, "farTiles.raw"},
  };
  const auto before = testing_support::FilesBelow(dir.Path().string());
  for (const auto& c : cases) {
    const auto run = RunCommand(RunRenderCommand, c.args);
    // These lines are well formed, so the code is 1 and not the 2 of a refused line.
    EXPECT_EQ(run.exitCode, 1) << c.says;
    EXPECT_EQ(run.err.rfind("theaterscope render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
  }
  // A single comparison after the loop is enough, because a change left by one of the runs would
  // still be there.
  EXPECT_EQ(testing_support::Differences(before, testing_support::FilesBelow(dir.Path().string())), "");
}

}  // namespace
}  // namespace scope
