/*
 * Runs the elevation tool's job engine from start to finish on small generated theaters and checks
 * what each run leaves behind: the level files, the saved elevation file, the message boxes, the
 * outcome and the sequence of progress stages. A test builds a TheaterRun, changes its settings,
 * takes copies of the files, calls Go, then reads the files back and compares. Go pumps the engine
 * until it has finished, while HookProgress notes each stage title and can call back into the test
 * as a stage begins, which is how aborts and file changes are timed. Expected posts and normals
 * are worked out again from the files, with the elevations read before the run or a separate
 * reference as the measure.
 */
#include "elevtool/job_engine.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "elevtool/elevation_file.h"
#include "elevtool/dem_import.h"
#include "elevtool/elevation_replace.h"
#include "elevtool/normals.h"
#include "elevtool/testing/level_files_for_tests.h"
#ifdef THEATER_WITH_GDAL
#include "elevtool/testing/test_dem.h"
#endif
#include "platform/path_text.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "terrain/byte_order.h"
#include "terrain/level_paths.h"
#include "terrain/level_reader.h"
#include "tools/elev/elev_fixture.h"
#include "tools/theater_fixture.h"

namespace elevtool {
namespace {

using terrain::PostLayout;
using terrain::TerrainPost;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

/// Records progress and lets a test act when a stage begins (on the window thread).
class HookProgress final : public platform::Progress {
 public:
  // Notes the stage before calling the hook, so a stage aborted from its own hook is still the
  // last entry in `stages`.
  void Begin(std::string_view title, int range) override {
    record.Begin(title, range);
    stages.emplace_back(title);
    if (onBegin) onBegin(title);
  }
  void SetPosition(int position) override { record.SetPosition(position); }
  void Step() override { record.Step(); }
  void SetText(platform::ProgressField field, std::string_view text) override { record.SetText(field, text); }
  void Complete() override { record.Complete(); }
  // Stays false, so a run in these tests stops early only through the engine's Abort or an error,
  // not through the progress interface.
  bool CancelRequested() override { return false; }

  platform::RecordingProgress record;
  // Titles in the order they began, repeats included. Tests compare the whole list or its last
  // entry.
  std::vector<std::string> stages;
  std::function<void(std::string_view)> onBegin;
};

/// A generated theater with all six levels, and a run on it.
struct TheaterRun {
  TempDir dir;
  std::string theaterDir;
  // Blocks per side at level 2, with 16 posts to a block side. The other levels scale from it:
  // with 8, level 0 has 32 blocks or 512 posts a side, and level 3 has 4 blocks or 64 posts.
  int blocks;
  PostLayout layout;
  // Left as they are, these settings give a Normals run over levels 0 to 5; each other kind of run
  // is chosen by setting flags before Go. The engine may change them: an elevation save comes back
  // with multiLevel cleared.
  RunSettings settings;
  DiscoveredTheater theater;
  platform::RecordingMessages messages;
  HookProgress progress;
  // Keeps -1 until Go has finished, a value that none of the tests expects from a run.
  int exitCode = -1;
  RunOutcome outcome;

  explicit TheaterRun(int level2Blocks = 8, PostLayout postLayout = PostLayout::Nine, bool withTail = true)
      : blocks(level2Blocks), layout(postLayout) {
    theaterDir = dir / "theater";
    fixtures::MakeTheaterOptions options;
    options.dir = theaterDir;
    options.blocks = blocks;
    // The generator takes the layout as bytes per post, not as the enum.
    options.layout = layout == PostLayout::Nine ? 9 : 7;
    // The fixed seed gives theaters made with the same options the same content, which lets one
    // run's results serve as the reference for another's.
    options.seed = 3;
    options.allLevels = true;
    options.withTail = withTail;
    std::string error;
    EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
    theater.theaterDir = theaterDir;
    // Matches the files just generated: 8 blocks give 128 posts. A test that wants a mismatch
    // overwrites these after construction.
    theater.geometry.level2Blocks = theater.geometry.levelBlocks = blocks;
    theater.geometry.level2Posts = theater.geometry.levelPosts = 16 * blocks;
  }
  std::string LevelFile(int level) const { return terrain::LevelPath(theaterDir, level); }
  std::vector<std::uint8_t> Level(int level) const { return ReadBytes(LevelFile(level)); }
  /// The bytes of levels 0 to 5.
  std::vector<std::vector<std::uint8_t>> Levels() const {
    std::vector<std::vector<std::uint8_t>> levels;
    for (int level = 0; level <= 5; ++level) levels.push_back(Level(level));
    return levels;
  }

  // Runs the engine to its end and copies its exit code and outcome out before it is destroyed.
  // Settings and `hook` must be in place before the call.
  void Go() {
    JobOptions options;
    // The elevation test checks this path to see that a BMP run writes a preview and a DED run
    // does not.
    options.previewPath = dir / "TestMap.dat";
    JobEngine engine(settings, theater, {messages, progress}, options);
    // Installed after the engine exists, since the hook receives it, and before Start, so that no
    // stage is missed. Without a hook onBegin is left empty, because calling an empty `hook` from
    // the wrapper would throw. The wrapper refers to the local engine, so it is meant for stages
    // of this call only.
    progress.onBegin = hook ? [&](std::string_view title) { hook(engine, title); } : std::function<void(std::string_view)>();
    engine.Start();
    while (!engine.Finished()) engine.Pump(std::chrono::milliseconds(20));
    exitCode = engine.ExitCode();
    outcome = engine.Outcome();
  }
  // Called with the running engine and the stage title at each stage begin.
  std::function<void(JobEngine&, std::string_view)> hook;

  /// Presses Abort once, as the pass titled `title` begins; `aborted` tells whether it came.
  void AbortAt(std::string_view title, bool& aborted) {
    // The hook keeps a reference to `aborted` and a view of the title's characters, so both must
    // outlive Go. The flag also limits the abort to the first stage of that name, as a title can
    // come twice in one run.
    aborted = false;
    hook = [title, &aborted](JobEngine& engine, std::string_view begun) {
      if (begun == title && !aborted) {
        aborted = true;
        engine.Abort();
      }
    };
  }

  // Caption and text of each box in the order shown. Icons are left out and are checked on
  // `messages.shown` where they matter.
  std::vector<std::pair<std::string, std::string>> Boxes() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& box : messages.shown) out.emplace_back(box.caption, box.text);
    return out;
  }
};

/// Every post of a level as the file holds it.
std::vector<TerrainPost> ReadLevel(const std::string& path, PostLayout layout, int* postsPerSide = nullptr) {
  terrain::LevelReader reader;
  // An EXPECT rather than an ASSERT, because a fatal assertion can only be used in a function
  // returning void.
  EXPECT_TRUE(reader.Open(path, platform::MapMode::ReadOnly)) << path;
  // The reader is told the post layout by the caller, so a wrong `layout` here would misread every
  // post.
  reader.SetLayout(layout);
  int p = reader.PostsPerSide();
  if (postsPerSide) *postsPerSide = p;
  // Row by row: post (x, y) is at x + y * p, the index the tests use when they compare two reads
  // of a level.
  std::vector<TerrainPost> posts(static_cast<std::size_t>(p) * p);
  for (int y = 0; y < p; ++y)
    for (int x = 0; x < p; ++x) EXPECT_TRUE(reader.ReadPost(x, y, posts[static_cast<std::size_t>(x + y * p)]));
  return posts;
}

/// Checks the normals of a level whose elevations the run did not change: border posts
/// level ground, inner posts from their neighbours. Positions of shared stored blocks are
/// skipped (the last position to write a shared copy decides its edge normals).
void ExpectNormals(const std::string& path, PostLayout layout, bool later) {
  int p = 0;
  std::vector<TerrainPost> posts = ReadLevel(path, layout, &p);
  auto offsets = ReadBytes(terrain::OffsetPathFor(path));
  std::map<std::uint32_t, int> uses;
  // Counts how many block positions point to the same stored block. The offset file is read as one
  // 32-bit little-endian offset per position, and a count above 1 marks a shared copy.
  for (std::size_t i = 0; i + 4 <= offsets.size(); i += 4) ++uses[terrain::ReadU32LE(offsets.data() + i)];
  // Depends on the posts per side, so the same difference in elevation gives different normals at
  // different levels.
  const double s = NormalVerticalTerm(p);
  // Elevations enter the slope as unsigned 16-bit values, so -1 counts as 65535. Between
  // neighbours of -1 and 1 the difference is 65534, not -2, and the expected normals rest on that.
  auto e = [&](int x, int y) { return static_cast<int>(static_cast<std::uint16_t>(posts[static_cast<std::size_t>(x + y * p)].elevation)); };
  int checked = 0;
  for (int y = 0; y < p; ++y)
    for (int x = 0; x < p; ++x) {
      // Position of the post's block in the offset file, row by row. With 128 posts a side, post
      // (17, 33) lies in block 1 + 2 * 8 = 17.
      std::size_t b = static_cast<std::size_t>(x / 16 + (y / 16) * (p / 16));
      if (uses[terrain::ReadU32LE(offsets.data() + 4 * b)] > 1) continue;
      // The border test also keeps the neighbour reads of the other branch inside the grid.
      NormalBytes expected = x == 0 || y == 0 || x == p - 1 || y == p - 1
                                 ? PostNormal(0, 0, s, later)
                                 : PostNormal(e(x, y - 1) - e(x, y + 1), e(x - 1, y) - e(x + 1, y), s, later);
      const TerrainPost& post = posts[static_cast<std::size_t>(x + y * p)];
      ASSERT_EQ(post.normalHeading, expected.heading) << path << " " << x << "," << y;
      ASSERT_EQ(post.normalTilt, expected.tilt) << path << " " << x << "," << y;
      ++checked;
    }
  // Fails if every position was skipped as shared, which would otherwise let the check pass
  // without comparing anything.
  EXPECT_GT(checked, 0) << path;
}

// Lets a braced list stand inside an EXPECT macro: the call's parentheses keep its commas from
// splitting the macro's arguments.
std::vector<std::string> Stages(std::initializer_list<std::string> titles) { return titles; }

/// Whether a save left a temporary of its own in `directory`.
bool HasTemporaries(const std::string& directory) {
  // Looks at this directory only, not below it, so callers pass the very directory the saved file
  // is in.
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    if (entry.path().filename().string().starts_with(".tmp-")) return true;
  return false;
}

// Runs both layouts and both normal editions through a full Normals run, and checks the new
// normals, the untouched rest of each post, the file sizes and the exact stage order.
TEST(JobEngine, NormalsRunDoesLevelsZeroToFiveInTheLevelsOwnLayout) {
  struct Case {
    PostLayout layout;
    bool later;
  } cases[] = {{PostLayout::Nine, false}, {PostLayout::Seven, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout == PostLayout::Nine ? "9-byte" : "7-byte");
    TheaterRun run(8, c.layout);
    run.settings.laterEdition = c.later;
    std::vector<std::vector<TerrainPost>> before;
    std::vector<std::size_t> sizes;
    for (int level = 0; level <= 5; ++level) {
      before.push_back(ReadLevel(run.LevelFile(level), c.layout));
      // Sizes are taken in bytes as well as posts, since the run must rewrite each file at its old
      // length.
      sizes.push_back(run.Level(level).size());
    }
    run.Go();
    // A finished run also gives exit code 1, as failed and interrupted ones do in these tests.
    // Only `outcome.end` tells them apart.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.outcome.end, RunEnd::Finished);
    EXPECT_TRUE(run.messages.shown.empty());
    std::vector<std::string> expected;
    for (int level = 0; level <= 5; ++level) {
      // Level 0 gives 32 blocks a side, hence 256 * 32 * 32 = 262144 posts in the size check
      // below.
      int blocks = static_cast<int>(8 * kLevelSizeFactors[static_cast<std::size_t>(level)]);
      std::string l = std::to_string(level);
      expected.push_back("Building L" + l + " Matrix - Sections:");
      expected.push_back("Calculating L" + l + " Normals - Tiles:");
      expected.push_back("Saving L" + l + " Data - Sections:");
      EXPECT_EQ(run.Level(level).size(), sizes[static_cast<std::size_t>(level)]);
      ExpectNormals(run.LevelFile(level), c.layout, c.later);
      // Nothing but the normals changed.
      auto after = ReadLevel(run.LevelFile(level), c.layout);
      ASSERT_EQ(after.size(), static_cast<std::size_t>(256 * blocks * blocks));
      for (std::size_t i = 0; i < after.size(); ++i) {
        const TerrainPost& was = before[static_cast<std::size_t>(level)][i];
        ASSERT_EQ(after[i].textureId, was.textureId);
        ASSERT_EQ(after[i].elevation, was.elevation);
        ASSERT_EQ(after[i].colour, was.colour);
      }
    }
    EXPECT_EQ(run.progress.stages, expected);
  }
}

// A missing level ends the run there: levels before it are already saved, and later ones are not
// tried even though their files exist.
TEST(JobEngine, NormalsRunStopsAtTheFirstMissingLevel) {
  TheaterRun run;
  std::filesystem::remove(run.LevelFile(3));
  auto level4 = run.Level(4);
  run.Go();
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.outcome.end, RunEnd::Failed);
  EXPECT_EQ(run.outcome.failedLevel, 3);
  // The expected caption says L2 although level 3 is the one missing. The path in the text and
  // `failedLevel` identify the level.
  EXPECT_EQ(run.Boxes(), (std::vector<std::pair<std::string, std::string>>{
                             {"Error opening the L2 file", "Cannot open " + run.LevelFile(3)}}));
  EXPECT_EQ(run.messages.shown[0].icon, platform::MessageIcon::Error);
  // The missing file is found before level 3 begins any stage, so the last title is still level
  // 2's save.
  EXPECT_EQ(run.progress.stages.back(), "Saving L2 Data - Sections:");
  EXPECT_EQ(run.Level(4), level4);
}

// An abort stops a Normals run for good, but a multi-level elevation run gives up only the current
// level and carries on with the next. That is why the last case expects levels 2 and 3 to change
// while level 1 keeps its bytes. Both count as Interrupted.
TEST(JobEngine, AbortEndsTheRunOrTheLevelOfAMultiLevelRun) {
  struct Case {
    const char* name;
    bool multiLevelElevation;
    std::string abortAt;
    std::vector<int> changed;  // levels whose files differ afterwards
    // A level the abort may find written or not: it holds its old bytes or a finished
    // run's, never a part of each.
    int wholeEither = -1;
  } cases[] = {
      {"Normals run, during level 1 normals", false, "Calculating L1 Normals - Tiles:", {0}},
      {"Normals run, while writing level 1", false, "Saving L1 Data - Sections:", {0}, 1},
      {"elevation run -3, during level 1 normals", true, "Calculating L1 Normals - Tiles:", {0, 2, 3}},
  };
  // A finished Normals run on an identical theater. Its level 1 is the complete new file that an
  // abort during the save may leave in place of the old one.
  TheaterRun reference;
  reference.Go();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheaterRun run;
    if (c.multiLevelElevation) {
      elev_fixtures::DedOptions ded;
      ded.south = 35, ded.west = 124, ded.latitudeCells = 1, ded.longitudeCells = 2;
      ded.pattern = elev_fixtures::DedPattern::Relief;
      std::string error;
      ASSERT_TRUE(elev_fixtures::WriteDed(ded, run.dir / "area.ded", &error)) << error;
      run.settings.elevationMode = true;
      run.settings.multiLevel = true;
      run.settings.lastLevel = 3;
      run.settings.mapFile = run.dir / "area.ded";
    }
    const std::vector<std::vector<std::uint8_t>> before = run.Levels();
    bool aborted = false;
    run.AbortAt(c.abortAt, aborted);
    run.Go();
    // Shows that the stage to abort at really came. A title that no longer matches would leave the
    // hook idle and the run unaborted.
    EXPECT_TRUE(aborted);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.outcome.end, RunEnd::Interrupted);
    EXPECT_TRUE(run.messages.shown.empty());
    for (int level = 0; level <= 5; ++level) {
      if (level == c.wholeEither) {
        EXPECT_TRUE(run.Level(level) == before[static_cast<std::size_t>(level)] ||
                    run.Level(level) == reference.Level(level))
            << "level " << level;
        continue;
      }
      bool changed = std::find(c.changed.begin(), c.changed.end(), level) != c.changed.end();
      // Checks both directions: a listed level must differ from its old bytes, and an unlisted one
      // must be identical to them.
      EXPECT_EQ(run.Level(level) != before[static_cast<std::size_t>(level)], changed) << "level " << level;
    }
    // The level files are in this directory, so a temporary left by an aborted save would show
    // here.
    EXPECT_FALSE(HasTemporaries(run.theaterDir + "/terrain"));
  }
}

#ifdef THEATER_WITH_GDAL
/// dem.tif beside the theater: a raster DEM over it at 35.25 N, 124.5 E.
void WriteTheatersDem(TheaterRun& run) {
  testing_dem::DemDescription dem;
  // 400 pixels of 0.002 degrees cover 0.8 degrees each way: 124.4 to 125.2 east and 35.0 to 35.8
  // north.
  dem.left = 124.4, dem.top = 35.8, dem.pixelWidth = dem.pixelHeight = 0.002, dem.width = 400, dem.height = 400;
  // A slope from 100 at the top left pixel to 100 + 399 + 399 = 898 at the bottom right.
  dem.value = [](int x, int y) { return 100.0 + x + y; };
  ASSERT_TRUE(testing_dem::WriteDem(dem, run.dir / "dem.tif"));
}
#endif

TEST(JobEngine, AbortStopsTheJobsPassWhereItIs) {
  // Pressed as a pass of the job begins: that pass stops, no later stage starts and no
  // level, nor the saved file, is written.
  struct Case {
    const char* name;
    // Called on the finished theater, before the files are copied for comparison, so files it
    // writes belong to the starting state.
    std::function<void(TheaterRun&)> set;
    std::string abortAt;
    // Levels saved before the abort came. Only the Normals run gets as far as saving one.
    std::vector<int> changed;
  } cases[] = {
      {"Normals run, loading level 1", [](TheaterRun&) {}, "Building L1 Matrix - Sections:", {0}},
      {"Update run, reading the saved file",
       [](TheaterRun& r) {
         r.settings.updateMode = true;
         r.settings.userFile = r.dir / "saved.dat";
       },
       "Building Saved L0 Data Matrix - Tiles:", {}},
      {"Update run, replacing level 0",
       [](TheaterRun& r) {
         r.settings.updateMode = true;
         r.settings.userFile = r.dir / "saved.dat";
       },
       "Replacing L0 Elevations - Tiles:", {}},
      {"elevation run, building the DED grid",
       [](TheaterRun& r) {
         r.settings.elevationMode = true;
         r.settings.mapFile = r.dir / "area.ded";
       },
       "Building DED Matrix - Cells:", {}},
      {"elevation run, building the BMP grid",
       [](TheaterRun& r) {
         r.settings.elevationMode = true;
         r.settings.bmpInput = true;
         // The elevation that the BMP's brightness is scaled to, in metres.
         r.settings.maxElevation = 3000;
         r.settings.mapFile = r.dir / "map.bmp";
       },
       "Building BMP Matrix - Tiles:", {}},
      {"elevation run, replacing level 0",
       [](TheaterRun& r) {
         r.settings.elevationMode = true;
         r.settings.mapFile = r.dir / "area.ded";
       },
       "Replacing L0 Elevations - Tiles:", {}},
#ifdef THEATER_WITH_GDAL
      {"elevation run, warping the raster DEM",
       [](TheaterRun& r) {
         WriteTheatersDem(r);
         r.settings.elevationMode = true;
         r.settings.mapFile = r.dir / "dem.tif";
       },
       "Warping DEM Matrix - Posts:", {}},
      {"elevation save from a raster DEM, writing the saved file",
       [](TheaterRun& r) {
         WriteTheatersDem(r);
         r.settings.elevationMode = true;
         // Turns the elevation run into a save: the result goes to `userFile` rather than to the
         // level. That file already exists in this test, so an aborted save must leave its old
         // content.
         r.settings.saveElevations = true;
         r.settings.mapFile = r.dir / "dem.tif";
         r.settings.userFile = r.dir / "saved.dat";
       },
       "Saving L0 Elevations - Tiles:", {}},
#endif
      {"elevation save, writing the saved file",
       [](TheaterRun& r) {
         r.settings.elevationMode = true;
         r.settings.saveElevations = true;
         r.settings.mapFile = r.dir / "area.ded";
         r.settings.userFile = r.dir / "saved.dat";
       },
       "Saving L0 Elevations - Tiles:", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheaterRun run;
    // 2 * 512 * 512 = 524288 bytes, one 16-bit elevation per post. The update cases need the full
    // length, as a shorter file is refused, and the save cases use it as the old content to be
    // kept.
    WriteBytes(run.dir / "saved.dat", std::vector<std::uint8_t>(2u * 512 * 512, 0));  // level 0's posts
    elev_fixtures::DedOptions ded;
    ded.south = 35, ded.west = 124, ded.latitudeCells = 1, ded.longitudeCells = 2;
    std::string error;
    ASSERT_TRUE(elev_fixtures::WriteDed(ded, run.dir / "area.ded", &error)) << error;
    elev_fixtures::BmpOptions bmp;
    bmp.width = bmp.height = 512;  // level 0's posts
    ASSERT_TRUE(elev_fixtures::WriteBmp(bmp, run.dir / "map.bmp", &error)) << error;
    c.set(run);
    const std::vector<std::vector<std::uint8_t>> before = run.Levels();
    const std::vector<std::uint8_t> savedBefore = ReadBytes(run.dir / "saved.dat");
    bool aborted = false;
    run.AbortAt(c.abortAt, aborted);
    run.Go();
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(run.messages.shown.empty());
    // No stage began after the aborted one.
    EXPECT_EQ(run.progress.stages.back(), c.abortAt);
    for (int level = 0; level <= 5; ++level) {
      bool changed = std::find(c.changed.begin(), c.changed.end(), level) != c.changed.end();
      EXPECT_EQ(run.Level(level) != before[static_cast<std::size_t>(level)], changed) << "level " << level;
    }
    EXPECT_EQ(ReadBytes(run.dir / "saved.dat"), savedBefore);
    // Here it is the directory of saved.dat that is searched, as the aborted save would have
    // written there.
    EXPECT_FALSE(HasTemporaries(run.dir.Path().string()));
  }
}

// Replace mode copies one level's elevations from the theater into the user's files, then
// recalculates the user's normals. The theater is only read.
TEST(JobEngine, ReplaceGivesTheUsersPairTheTheatersElevations) {
  TheaterRun run;
  const int level = 2;
  // The user's pair: other textures and elevations, no two blocks alike.
  std::string base = run.dir / "user/theater";
  // The cast wraps for larger rows: y = 33 gives 33000, stored as -32536. So the user's level
  // holds negative elevations too, and the loop below shows that these are replaced like the
  // others, unlike in update and elevation runs. Blocks that differ matter as well, because two
  // positions sharing one stored block could not take different elevations.
  testing_levels::WriteLevel(base + ".l2", 8, PostLayout::Nine, [](int x, int y) {
    return TerrainPost{5, static_cast<std::int16_t>(x * 3 + y * 1000), 9, 0, 0};
  });
  auto theaterBefore = run.Level(level);
  run.settings.replaceMode = true;
  run.settings.currentLevel = level;
  // The path is given without an extension; the run finds the .l2 file itself.
  run.settings.userFile = base;
  run.Go();
  EXPECT_TRUE(run.messages.shown.empty());
  EXPECT_EQ(run.Level(level), theaterBefore);
  int p = 0;
  auto theaterPosts = ReadLevel(run.LevelFile(level), PostLayout::Nine, &p);
  auto user = ReadLevel(base + ".l2", PostLayout::Nine);
  for (std::size_t i = 0; i < user.size(); ++i) {
    ASSERT_EQ(user[i].elevation, theaterPosts[i].elevation);
    ASSERT_EQ(user[i].textureId, 5u);
    ASSERT_EQ(user[i].colour, 9);
  }
  ExpectNormals(base + ".l2", PostLayout::Nine, false);
  // The first title comes twice because two matrices are loaded, the theater's and the user's.
  EXPECT_EQ(run.progress.stages, Stages({"Building L2 Matrix - Sections:", "Building L2 Matrix - Sections:",
                                          "Calculating L2 Normals - Tiles:", "Saving L2 Data - Sections:"}));
  // The recorded event must match exactly, including the space before the line break.
  EXPECT_NE(std::find(run.progress.record.events.begin(), run.progress.record.events.end(),
                      "text description Replacing current theater Theater.L2 elevations with user Theater.L2 \n"
                      " elevations and recalculating normals."),
            run.progress.record.events.end());
}

// One level-0 file updates all six levels. With the same elevation everywhere, the expected value
// is 321 at each level, however the coarser ones are derived from it.
TEST(JobEngine, UpdateSpreadsASavedFileOverAllLevels) {
  TheaterRun run;
  // A saved level-0 file: 321 ft everywhere, all literals (runs are the reader's own tests).
  const std::size_t posts0 = 32 * 16 * 32 * 16;
  std::vector<std::uint8_t> bytes(2 * posts0);
  for (std::size_t i = 0; i < posts0; ++i) terrain::WriteI16LE(bytes.data() + 2 * i, 321);
  WriteBytes(run.dir / "saved.dat", bytes);
  std::vector<std::vector<TerrainPost>> before;
  for (int level = 0; level <= 5; ++level) before.push_back(ReadLevel(run.LevelFile(level), PostLayout::Nine));
  run.settings.updateMode = true;
  run.settings.userFile = run.dir / "saved.dat";
  run.Go();
  EXPECT_TRUE(run.messages.shown.empty());
  for (int level = 0; level <= 5; ++level) {
    auto after = ReadLevel(run.LevelFile(level), PostLayout::Nine);
    const auto& was = before[static_cast<std::size_t>(level)];
    // Each level has its own skip texture, so the index must be the level.
    std::uint32_t skip = kSkipTextureIds[static_cast<std::size_t>(level)];
    std::size_t replaced = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      // The rule for posts that keep their elevation: the level's skip texture, or an old
      // elevation below zero. It looks at the post before the run, not at the new value.
      bool kept = was[i].textureId == skip || was[i].elevation < 0;
      replaced += !kept;
      ASSERT_EQ(after[i].elevation, kept ? was[i].elevation : 321) << "level " << level << " post " << i;
    }
    // Guards against a pass in which nearly every post was merely kept.
    EXPECT_GT(replaced, after.size() / 2) << "level " << level;
  }
  EXPECT_EQ(run.progress.stages.front(), "Building Saved L0 Data Matrix - Tiles:");
  // Index 3, because the saved file is read first, then level 0 is loaded and its elevations are
  // replaced.
  EXPECT_EQ(run.progress.stages[3], "Calculating L0 Normals - Tiles:");
}

// A file that is absent and one that is too short both end in a single box, with level 0
// untouched.
TEST(JobEngine, UpdateRefusesAMissingOrShortSavedFile) {
  for (bool exists : {false, true}) {
    TheaterRun run;
    // Four bytes are two elevations, 1 and 2, of the 512 * 512 = 262144 that level 0 needs.
    if (exists) WriteBytes(run.dir / "saved.dat", {1, 0, 2, 0});
    auto level0 = run.Level(0);
    run.settings.updateMode = true;
    run.settings.userFile = run.dir / "saved.dat";
    run.Go();
    ASSERT_EQ(run.messages.shown.size(), 1u);
    std::string expected = exists ? run.dir / "saved.dat" + " ends after 2 of the 262144 elevations of the level."
                                  : "Cannot open " + run.dir / "saved.dat" + ".";
    EXPECT_EQ(run.messages.shown[0].text, expected);
    EXPECT_EQ(run.Level(0), level0);
  }
}

// A flat DED, so the expected elevation of a post does not depend on where it falls between the
// grid's samples.
elev_fixtures::DedOptions TwoCellDed(std::int16_t metres) {
  elev_fixtures::DedOptions ded;
  ded.south = 35, ded.west = 124, ded.latitudeCells = 1, ded.longitudeCells = 2;
  ded.pattern = elev_fixtures::DedPattern::Constant;
  ded.constant = metres;
  return ded;
}

// Elevation runs over one level or several, from either kind of map file. Levels inside the range
// take the new elevation where the keep rule allows, and the others stay as they were.
TEST(JobEngine, ElevationRunsFromDedAndBmp) {
  struct Case {
    const char* name;
    bool bmp;
    int level;  // negative: levels 0 to -level
    // Metres times 3.28084, cut to a whole number: 100 m is 328.084, so 328, and 2988 m is 9803.1,
    // so 9803.
    std::int16_t expectedFeet;
  } cases[] = {
      {"DED, level 2", false, 2, 328},
      {"DED, levels 0 to 2", false, -2, 328},
      {"white BMP, level 3", true, 3, 9803},  // trunc(765 x 3000 / 768) = 2988 m
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheaterRun run;
    std::string error;
    if (c.bmp) {
      elev_fixtures::BmpOptions bmp;
      bmp.width = bmp.height = 128;  // level 3's posts x 2
      ASSERT_TRUE(elev_fixtures::WriteBmp(bmp, run.dir / "white.bmp", &error)) << error;
      run.settings.mapFile = run.dir / "white.bmp";
      run.settings.bmpInput = true;
    } else {
      ASSERT_TRUE(elev_fixtures::WriteDed(TwoCellDed(100), run.dir / "area.ded", &error)) << error;
      run.settings.mapFile = run.dir / "area.ded";
    }
    run.settings.elevationMode = true;
    run.settings.multiLevel = c.level < 0;
    // A case of -2 sets lastLevel to 2 and runs levels 0, 1 and 2. A single level uses
    // currentLevel and leaves multiLevel off.
    run.settings.lastLevel = c.level < 0 ? -c.level : 0;
    run.settings.currentLevel = c.level < 0 ? 0 : c.level;
    std::vector<std::vector<TerrainPost>> before;
    for (int level = 0; level <= 5; ++level) before.push_back(ReadLevel(run.LevelFile(level), PostLayout::Nine));
    run.Go();
    EXPECT_TRUE(run.messages.shown.empty());
    int first = c.level < 0 ? 0 : c.level, last = c.level < 0 ? -c.level : c.level;
    for (int level = 0; level <= 5; ++level) {
      auto after = ReadLevel(run.LevelFile(level), PostLayout::Nine);
      const auto& was = before[static_cast<std::size_t>(level)];
      bool done = level >= first && level <= last;
      std::uint32_t skip = kSkipTextureIds[static_cast<std::size_t>(level)];
      std::size_t replaced = 0;
      for (std::size_t i = 0; i < after.size(); ++i) {
        bool kept = !done || was[i].textureId == skip || was[i].elevation < 0;
        replaced += !kept;
        ASSERT_EQ(after[i].elevation, kept ? was[i].elevation : c.expectedFeet) << "level " << level << " post " << i;
      }
      // For a level outside the run `kept` is true at each post, so `replaced` is 0 and the
      // comparison is false, as `done` is.
      EXPECT_EQ(replaced > after.size() / 2, done) << "level " << level;
      if (!done) {
        // Compares whole posts, so the normals of the other levels must not have moved either.
        EXPECT_EQ(after, was) << "level " << level;
      }
    }
    std::size_t builds = std::count(run.progress.stages.begin(), run.progress.stages.end(),
                                    c.bmp ? "Building BMP Matrix - Tiles:" : "Building DED Matrix - Cells:");
    // A DED grid does not depend on the level: it is built once per run.
    EXPECT_EQ(builds, c.bmp ? static_cast<std::size_t>(last - first + 1) : 1u);
    // Only the BMP run writes the preview that Go asks for.
    EXPECT_EQ(std::filesystem::exists(run.dir / "TestMap.dat"), c.bmp);
  }
}

#ifdef THEATER_WITH_GDAL
// A raster DEM over a part of the theater, with a nodata hole: each level of the run takes
// gdalwarp's values of its own posts in feet; posts outside it or in the hole keep theirs,
// as do those the skip texture or the minimum keeps.
TEST(JobEngine, ElevationRunsFromARasterDem) {
  struct Case {
    const char* name;
    int level;  // negative: levels 0 to -level
    std::int32_t minElevation;
  } cases[] = {
      {"level 2", 2, 0},
      {"levels 0 to 1, a minimum", -1, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheaterRun run;
    // The theater's own map header gives its extent, so the DEM is placed relative to the theater
    // rather than at fixed coordinates.
    TheaterMapInfo map;
    platform::RecordingMessages mapMessages;
    ASSERT_TRUE(ReadTheaterMap(terrain::MapPath(run.theaterDir), map, mapMessages));
    const TheaterExtent extent = ComputeTheaterExtent(map.feet, map.originLatitude, map.originLongitude);
    testing_dem::DemDescription dem;
    // Starts 0.05 degrees west of the theater and 0.1 degrees south of its north edge, so a strip
    // along the north has no DEM.
    dem.left = extent.originLongitude - 0.05, dem.top = extent.northLatitude - 0.1;
    dem.pixelWidth = dem.pixelHeight = 0.001;
    // Ends at 70 % of the theater's width, which leaves the eastern 30 % uncovered. The height
    // runs past the south edge.
    dem.width = static_cast<int>((extent.longitudeExtent * 0.7 + 0.05) / 0.001);
    dem.height = static_cast<int>((extent.latitudeExtent + 0.2) / 0.001);
    dem.nodata = -32768;
    // The hole is a disc of radius 50 pixels around (150, 200). At (200, 200) the distance squared
    // is 2500, not below the limit, so the value there is 20 + 180 + 60 = 260.
    dem.value = [](int x, int y) {
      return (x - 150) * (x - 150) + (y - 200) * (y - 200) < 50 * 50 ? -32768.0 : 20 + 0.9 * x + 0.3 * y;
    };
    const std::string demPath = run.dir / "dem.tif";
    ASSERT_TRUE(testing_dem::WriteDem(dem, demPath));

    run.settings.mapFile = demPath;
    run.settings.elevationMode = true;
    run.settings.minElevation = c.minElevation;
    run.settings.multiLevel = c.level < 0;
    run.settings.lastLevel = c.level < 0 ? -c.level : 0;
    run.settings.currentLevel = c.level < 0 ? 0 : c.level;
    std::vector<std::vector<TerrainPost>> before;
    for (int level = 0; level <= 5; ++level) before.push_back(ReadLevel(run.LevelFile(level), PostLayout::Nine));
    run.Go();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(run.messages.shown.empty()) << run.messages.shown.front().text;
    const int first = c.level < 0 ? 0 : c.level, last = c.level < 0 ? -c.level : c.level;
    for (int level = 0; level <= 5; ++level) {
      SCOPED_TRACE(level);
      int p = 0;
      const auto after = ReadLevel(run.LevelFile(level), PostLayout::Nine, &p);
      const auto& was = before[static_cast<std::size_t>(level)];
      if (level < first || level > last) {
        EXPECT_EQ(after, was);
        continue;
      }
      // Level 0's posts are closer than the DEM's pixels, level 1's and 2's farther apart.
      const PostGeometry geometry = PostGeometryOf(extent, p);
      EXPECT_EQ(geometry.dLon > 0.001, level > 0);
      // gdalwarp, run on the same post grid, serves as the independent reference. It averages
      // where posts are farther apart than pixels and interpolates where they are closer. NaN
      // marks a post without a DEM value.
      const std::vector<double> warped = testing_dem::GdalwarpOntoPosts(
          demPath, geometry, level > 0 ? "average" : "bilinear", run.dir / ("w" + std::to_string(level) + ".tif"));
      ASSERT_EQ(warped.size(), after.size());
      const std::uint32_t skip = kSkipTextureIds[static_cast<std::size_t>(level)];
      std::size_t replaced = 0, absent = 0;
      for (std::size_t i = 0; i < after.size(); ++i) {
        absent += std::isnan(warped[i]);
        // The minimum is compared with the post's old elevation, not with the DEM's, so with 200
        // an old post of 150 ft stays whatever the DEM says.
        const bool kept = std::isnan(warped[i]) || was[i].textureId == skip || was[i].elevation < c.minElevation;
        replaced += !kept;
        ASSERT_EQ(after[i].elevation, kept ? was[i].elevation : DemValueToFeet(warped[i], false)) << "post " << i;
      }
      EXPECT_GT(replaced, after.size() / 10);
      // The uncovered east alone is about 30 % of the posts, hence more than a quarter.
      EXPECT_GT(absent, after.size() / 4);
    }
    // Warped once for each level, as the target posts differ, whereas a DED grid is built once and
    // reused.
    EXPECT_EQ(std::count(run.progress.stages.begin(), run.progress.stages.end(), "Warping DEM Matrix - Posts:"),
              last - first + 1);
  }
}
#endif

// The DED grid is kept between levels, but only while the file stays the same. The file is
// replaced after level 0 has taken its elevations, so level 1 must show the new ones.
TEST(JobEngine, DedChangedDuringAMultiLevelRunIsReadAgain) {
  TheaterRun run;
  std::string error;
  const std::string ded = run.dir / "area.ded";
  ASSERT_TRUE(elev_fixtures::WriteDed(TwoCellDed(100), ded, &error)) << error;
  run.settings.elevationMode = run.settings.multiLevel = true;
  run.settings.lastLevel = 2;
  run.settings.mapFile = ded;
  run.hook = [&](JobEngine&, std::string_view title) {
    if (title != "Calculating L0 Normals - Tiles:") return;
    ASSERT_TRUE(elev_fixtures::WriteDed(TwoCellDed(200), ded, &error)) << error;
    // Moves the time stamp clearly forward. Both versions are the same size, and two quick writes
    // could carry the same time on a coarse file clock.
    std::filesystem::last_write_time(ded, std::filesystem::last_write_time(ded) + std::chrono::seconds(5));
  };
  auto before1 = ReadLevel(run.LevelFile(1), PostLayout::Nine);
  run.Go();
  EXPECT_TRUE(run.messages.shown.empty());
  // Once for level 0 and once after the change. Level 2 uses the second grid again, or there would
  // be three.
  EXPECT_EQ(std::count(run.progress.stages.begin(), run.progress.stages.end(), "Building DED Matrix - Cells:"), 2);
  auto after1 = ReadLevel(run.LevelFile(1), PostLayout::Nine);
  for (std::size_t i = 0; i < after1.size(); ++i) {
    // Posts that the keep rule protects are left out, since they hold neither DED's elevation.
    if (before1[i].elevation >= 0 && before1[i].textureId != kSkipTextureIds[1]) {
      ASSERT_EQ(after1[i].elevation, 656) << i;  // trunc(200 x 3.28084)
    }
  }
}

// A save works on level 0 only, whatever range is set: the run is asked for levels 0 to 2, clears
// multiLevel itself and changes no level file.
TEST(JobEngine, ElevationSaveAtLevelZeroWritesTheFileAndNoLevel) {
  TheaterRun run;
  std::string error;
  ASSERT_TRUE(elev_fixtures::WriteDed(TwoCellDed(-200), run.dir / "area.ded", &error)) << error;
  run.settings.elevationMode = run.settings.saveElevations = run.settings.multiLevel = true;
  run.settings.lastLevel = 2;
  // No 16-bit elevation is below this, so the minimum keeps no post and only the skip texture
  // does.
  run.settings.minElevation = -32768;
  run.settings.mapFile = run.dir / "area.ded";
  run.settings.userFile = run.dir / "saved.dat";
  const std::vector<std::vector<std::uint8_t>> before = run.Levels();
  run.Go();
  EXPECT_EQ(run.Levels(), before);
  // -200 m is -656 ft, below what a saved file holds literally: saved as -500 with a warning.
  auto saved = ReadBytes(run.dir / "saved.dat");
  ASSERT_EQ(saved.size(), 2u * 512 * 512);
  std::size_t clamped = 0;
  for (std::size_t i = 0; i < saved.size(); i += 2) {
    std::int16_t v = terrain::ReadI16LE(saved.data() + i);
    clamped += v == -500;
    ASSERT_TRUE(v == -500 || v >= 0) << i;  // posts with the level's skip texture keep theirs
  }
  // The size is in bytes, so a quarter of 524288 is 131072, half of the 262144 posts.
  EXPECT_GT(clamped, saved.size() / 4);
  ASSERT_EQ(run.messages.shown.size(), 1u);
  EXPECT_EQ(run.messages.shown[0].caption, "Elevations clamped");
  // The count in the warning must equal the number of -500 values found in the file.
  EXPECT_EQ(run.messages.shown[0].text, std::to_string(clamped) + " elevations below -500 ft were saved as -500 ft in " +
                                            run.dir / "saved.dat" + ".");
  EXPECT_EQ(run.messages.shown[0].icon, platform::MessageIcon::Warning);
  EXPECT_EQ(run.progress.stages.back(), "Saving L0 Elevations - Tiles:");
  EXPECT_FALSE(run.settings.multiLevel);
  EXPECT_EQ(run.outcome.end, RunEnd::Finished);  // a warning box ends nothing
}

/// The stages of a run in order, each marked " whole" when the run said it ran to its end
/// before the next began; a completion outside a stage, or a second one, shows as its own.
std::vector<std::string> StageEnds(const std::vector<std::string>& events) {
  std::vector<std::string> stages;
  bool open = false;
  for (const std::string& e : events) {
    if (e.rfind("begin ", 0) == 0) {
      // Cuts the title out of "begin <title> <range>". Titles contain spaces, so the last space
      // marks the end: in "begin Saving L0 Data - Sections: 32" it is at 32, which leaves 26
      // characters from position 6.
      stages.push_back(e.substr(6, e.rfind(' ') - 6));
      // Stays set if the next stage begins without a completion, and the earlier title then keeps
      // no mark, which is how a stopped stage appears.
      open = true;
    } else if (e == "complete") {
      if (open) {
        stages.back() += " whole";
      } else {
        stages.push_back("(complete outside a stage)");
      }
      // Cleared on each completion, so a second one for the same stage becomes an entry of its own
      // and breaks the comparison.
      open = false;
    }
  }
  return stages;
}

// A display may show a stage whole when it ends, though its counter is shown only every
// few rows: the run says so for each stage that ran to its end, never for a stopped one.
TEST(JobEngine, EachStageThatRanToItsEndIsSaidToBeWhole) {
  // The stages one level goes through when nothing stops it. Only elevation runs have the
  // replacing stage.
  auto level = [](int n, bool elevation) {
    const std::string l = std::to_string(n);
    std::vector<std::string> stages = {"Building L" + l + " Matrix - Sections: whole"};
    if (elevation) stages.push_back("Replacing L" + l + " Elevations - Tiles: whole");
    stages.push_back("Calculating L" + l + " Normals - Tiles: whole");
    stages.push_back("Saving L" + l + " Data - Sections: whole");
    return stages;
  };
  struct Case {
    const char* name;
    int elevationLevels;      // 0: a Normals run; n: an elevation run of levels 0 to n - 1
    bool save;                // elevation save at level 0
    std::string abortAt;      // a stage as it begins
    std::vector<std::string> stages;
  };
  std::vector<std::string> normals, elevation = {std::string("Building DED Matrix - Cells: whole")};
  for (int n = 0; n <= 5; ++n) {
    auto add = level(n, false);
    normals.insert(normals.end(), add.begin(), add.end());
  }
  for (int n = 0; n <= 1; ++n) {
    auto add = level(n, true);
    elevation.insert(elevation.end(), add.begin(), add.end());
  }
  // Loading level 1 still counts as whole. The aborted stage is listed without the mark, and
  // nothing follows it.
  std::vector<std::string> aborted = level(0, false);
  aborted.push_back("Building L1 Matrix - Sections: whole");
  aborted.push_back("Calculating L1 Normals - Tiles:");
  const Case cases[] = {
      {"Normals run", 0, false, "", normals},
      {"Normals run, aborted during level 1 normals", 0, false, "Calculating L1 Normals - Tiles:", aborted},
      {"elevation run of levels 0 and 1", 2, false, "", elevation},
      {"elevation save", 1, true, "",
       {std::string("Building DED Matrix - Cells: whole"), "Building L0 Matrix - Sections: whole",
        "Replacing L0 Elevations - Tiles: whole", "Saving L0 Elevations - Tiles: whole"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheaterRun run;
    if (c.elevationLevels > 0) {
      std::string error;
      ASSERT_TRUE(elev_fixtures::WriteDed(TwoCellDed(100), run.dir / "area.ded", &error)) << error;
      run.settings.elevationMode = true;
      run.settings.multiLevel = true;
      // The count becomes a last level: 2 runs levels 0 and 1, and 1 runs level 0 alone.
      run.settings.lastLevel = c.elevationLevels - 1;
      run.settings.mapFile = run.dir / "area.ded";
      run.settings.saveElevations = c.save;
      run.settings.userFile = run.dir / "saved.dat";
    }
    bool abortCame = false;
    if (!c.abortAt.empty()) run.AbortAt(c.abortAt, abortCame);
    run.Go();
    // The abort must have come exactly when the case asks for one.
    EXPECT_EQ(abortCame, !c.abortAt.empty());
    EXPECT_EQ(StageEnds(run.progress.record.events), c.stages);
  }
}

// Each case breaks one precondition and expects exactly one box, a failed outcome and all six
// levels byte for byte as before.
TEST(JobEngine, RefusalsBeforeAnyLevelIsTouched) {
  struct Case {
    const char* name;
    std::function<void(TheaterRun&)> set;
    std::string caption;
    std::string text;  // "%s" filled with the run's directory, '/' this system's separator
  } cases[] = {
      {"level out of range", [](TheaterRun& r) { r.settings.currentLevel = 6; }, "Invalid level",
       "Level 6 is outside the levels 0 to 5."},
      {"no theater.map",
       [](TheaterRun& r) { std::filesystem::remove(r.theaterDir + "/terrain/theater.map"); },
       "Read Error", "Cannot open %s/theater/terrain/theater.map."},
      {"section mismatch",
       [](TheaterRun& r) {
         // 9 against the 8 blocks the files really have. The saved file named below does not exist
         // either, yet only the mismatch is reported, so sizes are compared before that file is
         // opened.
         r.theater.geometry.levelBlocks = 9;
         r.settings.updateMode = true;
         r.settings.userFile = r.dir / "none.dat";
       },
       "Section Mismatch", "Theater.map Section (9) does match O2 file Section (8).\n%s/theater/terrain/theater.o2"},
      {"no level-2 size in the header",
       [](TheaterRun& r) {
         std::string map = r.theaterDir + "/terrain/theater.map";
         auto bytes = ReadBytes(map);
         // Zeroes the 32-bit value at byte 1052 + 2 * 8 = 1068 of the map header.
         terrain::WriteI32LE(bytes.data() + 1052 + 2 * 8, 0);
         WriteBytes(map, bytes);
         r.settings.elevationMode = true;
         // This DED is missing too, but the box is about the header, which is therefore checked
         // first.
         r.settings.mapFile = r.dir / "none.ded";
       },
       "Read Error", "Bad terrain header read (Level size)\n%s/theater/terrain/theater.map"},
      {"missing DED",
       [](TheaterRun& r) {
         r.settings.elevationMode = true;
         r.settings.mapFile = r.dir / "none.ded";
       },
       "Error opening the map file", "Cannot open %s/none.ded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TheaterRun run;
    // Copied before `set` runs, so the cases must not alter the level files themselves.
    const std::vector<std::vector<std::uint8_t>> before = run.Levels();
    c.set(run);
    run.Go();
    EXPECT_EQ(run.exitCode, 1);
    // The separators of the pattern are converted first and the directory is filled in afterwards,
    // so the directory text is inserted as it stands.
    const std::string text = platform::FormatText(platform::InStyle(c.text), {run.dir.Path().string()});
    EXPECT_EQ(run.Boxes(), (std::vector<std::pair<std::string, std::string>>{{c.caption, text}}));
    EXPECT_EQ(run.outcome.end, RunEnd::Failed);
    for (int level = 0; level <= 5; ++level) EXPECT_EQ(run.Level(level), before[static_cast<std::size_t>(level)]);
  }
}

// RunJobs takes the place of Go: it drives the run itself and returns the exit code, with no
// pumping by the caller.
TEST(RunJobs, ConsoleStyleDriverEndsWithExitCodeOne) {
  TheaterRun run(4);
  HookProgress progress;
  EXPECT_EQ(RunJobs(run.settings, run.theater, {run.messages, progress}), 1);
  // Level 5 of a 4-block theater has no blocks: its files are empty and cannot be opened.
  ASSERT_EQ(run.messages.shown.size(), 1u);
  EXPECT_EQ(run.messages.shown[0].text, "Cannot open " + run.LevelFile(5));
  // Levels 0 to 4 were completed, and level 5 failed on opening before any stage of its own began.
  EXPECT_EQ(progress.stages.back(), "Saving L4 Data - Sections:");
}

}  // namespace
}  // namespace elevtool
