// End-to-end runs of the meshmend binary on generated theaters: every kind of run, the
// failures that end a run midway, Ctrl-C, the "@" form and discovery through a Wine
// prefix's registry. The console front end unless a case says otherwise.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/testing/meshmend_run.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/normals.h"
#include "platform/path_text.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "terrain/level_reader.h"
#include "tools/elev/elev_fixture.h"
#include "tools/theater_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace texts = elevtool::texts;
using testing_support::ReadBytes;
using testing_support::TempDir;
using terrain::TerrainPost;

using meshmend_testing::Box;
using meshmend_testing::RunOptions;
using meshmend_testing::RunResult;
using meshmend_testing::Stage;
using meshmend_testing::Stages;
using meshmend_testing::WriteText;

/// All posts of a level, row-major, and its block offset table.
struct Level {
  int posts = 0;
  std::vector<TerrainPost> post;
  std::vector<std::uint32_t> offsets;
  /// Per block position, the last position in the save order that shares its stored block.
  std::vector<int> deciding;
  const TerrainPost& At(int x, int y) const { return post[static_cast<std::size_t>(x + y * posts)]; }
};

Level ReadLevel(const std::string& levelPath) {
  Level level;
  terrain::LevelReader reader;
  if (!reader.Open(levelPath, platform::MapMode::ReadOnly)) {
    ADD_FAILURE() << "cannot read " << levelPath;
    return level;
  }
  reader.SetLayout(terrain::PostLayout::Nine);
  level.posts = reader.PostsPerSide();
  level.post.resize(static_cast<std::size_t>(level.posts) * static_cast<std::size_t>(level.posts));
  for (int y = 0; y < level.posts; ++y)
    for (int x = 0; x < level.posts; ++x) reader.ReadPost(x, y, level.post[static_cast<std::size_t>(x + y * level.posts)]);
  std::string offsetPath = levelPath;
  offsetPath[offsetPath.size() - 2] = 'o';
  std::vector<std::uint8_t> bytes = ReadBytes(offsetPath);
  for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
    level.offsets.push_back(static_cast<std::uint32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 |
                                                       static_cast<std::uint32_t>(bytes[i + 3]) << 24));
  std::map<std::uint32_t, int> last;
  for (int b = 0; b < static_cast<int>(level.offsets.size()); ++b) last[level.offsets[static_cast<std::size_t>(b)]] = b;
  for (std::uint32_t offset : level.offsets) level.deciding.push_back(last[offset]);
  return level;
}

/// The post whose write decided what (x, y) of `level` holds: a stored block that several
/// positions share holds what the last of them in the save order (rows of blocks from the
/// first) wrote.
std::pair<int, int> DecidingPost(const Level& level, int x, int y) {
  const int blocks = level.posts / terrain::kBlockSide;
  int b = x / terrain::kBlockSide + blocks * (y / terrain::kBlockSide);
  int last = level.deciding[static_cast<std::size_t>(b)];
  return {(last % blocks) * terrain::kBlockSide + x % terrain::kBlockSide,
          (last / blocks) * terrain::kBlockSide + y % terrain::kBlockSide};
}

/// Posts of `level` whose normal bytes differ from what the elevations of `source` (the
/// level itself by default) give at the post that decided them (64-step tilt).
int WrongNormals(const Level& level, const Level* source = nullptr) {
  const Level& from = source != nullptr ? *source : level;
  const int n = level.posts;
  const double s = elevtool::NormalVerticalTerm(n);
  auto e = [&](int x, int y) { return static_cast<int>(static_cast<std::uint16_t>(from.At(x, y).elevation)); };
  int wrong = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      auto [dx, dy] = DecidingPost(level, x, y);
      int a = 0, b = 0;
      if (dx > 0 && dx < n - 1 && dy > 0 && dy < n - 1) {
        a = e(dx, dy - 1) - e(dx, dy + 1);
        b = e(dx - 1, dy) - e(dx + 1, dy);
      }
      elevtool::NormalBytes expected = elevtool::PostNormal(a, b, s, false);
      if (level.At(x, y).normalHeading != expected.heading || level.At(x, y).normalTilt != expected.tilt) ++wrong;
    }
  return wrong;
}

/// Posts whose texture, elevation or colour differ.
int MovedPosts(const Level& before, const Level& after) {
  int moved = 0;
  for (std::size_t i = 0; i < before.post.size(); ++i) {
    const TerrainPost& a = before.post[i];
    const TerrainPost& b = after.post[i];
    moved += a.textureId != b.textureId || a.elevation != b.elevation || a.colour != b.colour;
  }
  return moved;
}

/// Posts whose elevation is not what a replacement by `value` feet leaves: the value,
/// except on posts of the skipped texture and posts below the minimum 0, which keep theirs.
/// Texture and colour must stay in any case.
int WrongElevations(const Level& before, const Level& after, std::uint32_t skipTexture, int value) {
  int wrong = 0;
  for (std::size_t i = 0; i < before.post.size(); ++i) {
    const TerrainPost& old = before.post[i];
    int expected = (old.textureId == skipTexture || old.elevation < 0) ? old.elevation : value;
    if (after.post[i].elevation != expected || after.post[i].textureId != old.textureId ||
        after.post[i].colour != old.colour)
      ++wrong;
  }
  return wrong;
}

constexpr std::uint32_t kSkipTexture[6] = {8192, 4096, 0, 0, 25680, 100855};
// A white BMP pixel: 765 of 768 of 3000 m, then in feet.
constexpr int kWhiteFeet = static_cast<int>(2988 * 3.28084);
constexpr int kHundredMetresFeet = 328;

class Meshmend : public ::testing::Test {
 protected:
  void SetUp() override {
    theater = installation.Theater("Fixture");
  }
  /// The registry's current theater, `blocks` level-2 blocks with all six levels, and a
  /// copy of its terrain files as they were.
  void MakeTheater(int blocks) {
    fixtures::MakeTheaterOptions options;
    options.dir = theater;
    options.blocks = blocks;
    options.allLevels = true;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
    fs::remove_all(original);
    fs::copy(theater + "/terrain", original);
  }
  /// The line a console run stopped after saving `saved` (names inside the theater) ends with.
  std::string CancelLine(std::initializer_list<std::string_view> saved) const {
    std::string names;
    for (std::string_view name : saved) names += (names.empty() ? "" : ", ") + std::string(name);
    if (names.empty()) return platform::FormatText(meshmend::kCancelledUnchanged, {theater});
    return platform::FormatText(meshmend::kCancelledSomeSaved, {names, theater});
  }
  std::string LevelPath(int level) const {
    return platform::JoinPath(theater, "terrain/theater.l" + std::to_string(level));
  }
  std::string OriginalPath(int level) const { return original + "/theater.l" + std::to_string(level); }
  bool Unchanged(int level) const {
    std::string n = std::to_string(level);
    return ReadBytes(LevelPath(level)) == ReadBytes(OriginalPath(level)) &&
           ReadBytes(theater + "/terrain/theater.o" + n) == ReadBytes(original + "/theater.o" + n);
  }
  RunResult RunWith(const std::vector<std::string>& args, RunOptions options = {}) {
    if (options.cwd.empty()) options.cwd = work;
    if (options.prefix.empty()) options.prefix = prefix;
    fs::create_directories(options.cwd);
    return meshmend_testing::RunProgram(args, options);
  }
  void WriteWhiteBmp(const std::string& path, int side) {
    elev_fixtures::BmpOptions bmp;
    bmp.width = bmp.height = side;
    std::string error;
    ASSERT_TRUE(elev_fixtures::WriteBmp(bmp, path, &error)) << error;
  }
  /// Sends a SIGINT when each of the stages `titles` begins.
  static std::function<void(testing_support::ProcessId, const std::string&)> InterruptAt(
      std::vector<std::string> titles) {
    return [titles](testing_support::ProcessId pid, const std::string& line) {
      if (std::find(titles.begin(), titles.end(), line) != titles.end()) meshmend_testing::SendStop(pid, SIGINT);
    };
  }
  /// Levels whose elevations are not those a replacement by `feet` leaves.
  std::vector<int> LevelsNotReplaced(int first, int last, int feet) const {
    std::vector<int> wrong;
    for (int level = first; level <= last; ++level) {
      Level after = ReadLevel(LevelPath(level));
      if (WrongElevations(ReadLevel(OriginalPath(level)), after, kSkipTexture[level], feet) != 0 ||
          WrongNormals(after) != 0)
        wrong.push_back(level);
    }
    return wrong;
  }

  TempDir dir;
  std::string prefix = dir / "prefix";
  meshmend_testing::Installation installation{prefix};
  std::string simDir = installation.Dir();
  std::string work = dir / "work";
  std::string theater;
  std::string original = dir / "original";
};

TEST_F(Meshmend, NormalsRunRecalculatesLevelsZeroToFiveAndEndsWithOne) {
  MakeTheater(8);
  ASSERT_GT(WrongNormals(ReadLevel(OriginalPath(0))), 0) << "the fixture's normals must need mending";
  RunResult run = RunWith({});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  std::vector<std::string> expected;
  for (int level = 0; level <= 5; ++level) {
    expected.push_back(Stage(texts::kStageBuildMatrix, level));
    expected.push_back(Stage(texts::kStageNormals, level));
    expected.push_back(Stage(texts::kStageSaveLevel, level));
  }
  EXPECT_EQ(Stages(run.err), expected) << run.err;
  // In a pipe each stage also ends on a line of its own, whole, though its counter is
  // shown only every few rows; nothing is redrawn.
  EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
  std::size_t at = 0;
  for (const std::string& stage : expected) {
    at = run.err.find("\n" + stage + " 100%  ", at);
    ASSERT_NE(at, std::string::npos) << stage << " whole\n" << run.err;
  }
  EXPECT_NE(run.err.find("Theater: " + theater + "\n"), std::string::npos) << run.err;
  for (int level = 0; level <= 5; ++level) {
    Level before = ReadLevel(OriginalPath(level)), after = ReadLevel(LevelPath(level));
    EXPECT_EQ(WrongNormals(after), 0) << "level " << level;
    EXPECT_EQ(MovedPosts(before, after), 0) << "level " << level;
  }
}

// Both front ends drive the same jobs: the files they leave are the same, byte for byte.
TEST_F(Meshmend, QtFrontEndWritesWhatTheConsoleWrites) {
  MakeTheater(8);
  std::string copy = dir / "copy";
  fs::copy(theater, copy, fs::copy_options::recursive);
  RunResult console = RunWith({"@Fixture", "@" + theater});
  RunOptions qtOptions;
  qtOptions.ui = "qt";
  RunResult qt = RunWith({"@Fixture", "@" + copy}, qtOptions);
  EXPECT_EQ(console.exitCode, 1);
  EXPECT_EQ(qt.exitCode, 1) << qt.err;
  for (int level = 0; level <= 5; ++level) {
    std::string name = "/terrain/theater.l" + std::to_string(level);
    EXPECT_EQ(ReadBytes(theater + name), ReadBytes(copy + name)) << name;
    EXPECT_FALSE(Unchanged(level));
  }
}

TEST_F(Meshmend, ReplaceWritesTheTheatersElevationsIntoTheUsersPair) {
  MakeTheater(8);
  // The user's pairs: another relief of the same size, in a folder whose name has a blank
  // and in one without.
  fixtures::MakeTheaterOptions user;
  user.dir = dir / "user";
  user.blocks = 8;
  user.seed = 99;
  std::string error;
  ASSERT_TRUE(fixtures::MakeTheater(user, &error)) << error;
  std::string blank = dir / "my pairs", plain = dir / "pairs";
  fs::create_directories(blank);
  fs::create_directories(plain);
  for (const char* ext : {".l2", ".o2"}) {
    fs::copy(user.dir + "/terrain/theater" + ext, blank + "/theater" + ext);
    fs::copy(user.dir + "/terrain/theater" + ext, plain + "/pair" + ext);
  }
  const struct {
    std::vector<std::string> args;
    std::string userLevel;  // empty: the run cannot open the pair
    std::string failure;
  } cases[] = {
      // The argument holds a blank, so it is quoted: quote and extension go.
      {{"~Replace=2", "~" + blank + "/theater.l2"}, blank + "/theater.l2", ""},
      // Unquoted, the base is used as it stands.
      {{"~Replace=2", "~" + plain + "/pair"}, plain + "/pair.l2", ""},
      {{"~Replace=2", "~" + plain + "/pair.l2"}, "", Box(texts::kOpenL2, {plain + "/pair.l2.l2"})},
  };
  for (const auto& c : cases) {
    Level userOld = c.userLevel.empty() ? Level{} : ReadLevel(c.userLevel);
    RunResult run = RunWith(c.args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    for (int level = 0; level <= 5; ++level) EXPECT_TRUE(Unchanged(level)) << "theater level " << level;
    if (c.userLevel.empty()) {
      EXPECT_NE(run.err.find(c.failure + "\n"), std::string::npos) << run.err;
      continue;
    }
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(platform::FormatText(texts::kDescribeReplace, {"2", "2"})), std::string::npos) << run.err;
    Level own = ReadLevel(LevelPath(2)), userNew = ReadLevel(c.userLevel);
    ASSERT_EQ(userNew.post.size(), own.post.size());
    int notTaken = 0;
    for (int y = 0; y < own.posts; ++y)
      for (int x = 0; x < own.posts; ++x) {
        auto [dx, dy] = DecidingPost(userNew, x, y);
        notTaken += userNew.At(x, y).elevation != own.At(dx, dy).elevation ||
                    userNew.At(x, y).textureId != userOld.At(x, y).textureId;
      }
    EXPECT_EQ(notTaken, 0) << c.userLevel;
    EXPECT_EQ(WrongNormals(userNew, &own), 0) << c.userLevel;
  }
}

TEST_F(Meshmend, UpdateSpreadsASavedFileOverAllLevels) {
  MakeTheater(8);
  // Level 0 of an 8-block theater: 512 x 512 posts of 1000 ft, named relative to the
  // current directory.
  std::vector<std::uint8_t> saved;
  for (int i = 0; i < 512 * 512; ++i) saved.insert(saved.end(), {0xE8, 0x03});
  testing_support::WriteBytes(work + "/saved.dat", saved);
  RunResult run = RunWith({"~Update", "~saved.dat"});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find(texts::kDescribeUpdate), std::string::npos) << run.err;
  ASSERT_FALSE(Stages(run.err).empty());
  EXPECT_EQ(Stages(run.err).front(), Stage(texts::kStageBuildSaved, 0));
  EXPECT_EQ(LevelsNotReplaced(0, 5, 1000), std::vector<int>{});
}

TEST_F(Meshmend, ElevFromADedReplacesOneLevel) {
  // The theater lies inside the cell at 35N 124E: read alone, and as one of two cells
  // the grid assembles around it.
  for (int cells : {1, 2}) {
    SCOPED_TRACE(cells);
    MakeTheater(8);
    std::string error;
    ASSERT_TRUE(meshmend_testing::WriteFlatDed(dir / "area.ded", &error, 35, 124, cells)) << error;
    RunResult run = RunWith({"~Elev=2", "~" + (dir / "area.ded")});
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(texts::kDescribeElev), std::string::npos) << run.err;
    std::vector<std::string> expected{std::string(texts::kDedStage), Stage(texts::kStageBuildMatrix, 2),
                                      Stage(texts::kStageReplace, 2), Stage(texts::kStageNormals, 2),
                                      Stage(texts::kStageSaveLevel, 2)};
    EXPECT_EQ(Stages(run.err), expected) << run.err;
    EXPECT_EQ(LevelsNotReplaced(2, 2, kHundredMetresFeet), std::vector<int>{});
    for (int level : {0, 1, 3, 4, 5}) EXPECT_TRUE(Unchanged(level)) << level;
  }
}

TEST_F(Meshmend, ElevFromABmpWritesThePreviewIntoTheCurrentDirectory) {
  MakeTheater(8);
  WriteWhiteBmp(dir / "map.bmp", 128);  // level 2: 128 posts a side
  RunResult run = RunWith({"~Elev=2", "0", "3000", "35.25", "124.5", "~" + (dir / "map.bmp")});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(texts::kBmpMissingArguments.caption), std::string::npos) << run.err;
  ASSERT_FALSE(Stages(run.err).empty());
  EXPECT_EQ(Stages(run.err).front(), texts::kBmpStage);
  EXPECT_EQ(LevelsNotReplaced(2, 2, kWhiteFeet), std::vector<int>{});
  for (int level : {0, 1, 3, 4, 5}) EXPECT_TRUE(Unchanged(level)) << level;
  // Every fifth row and column of the 128 x 128 grid: 26 x 26 values.
  EXPECT_EQ(ReadBytes(work + "/" + std::string(texts::kPreviewFile)).size(), 26u * 26u * 2u);
}

TEST_F(Meshmend, ElevSaveAtLevelZeroChangesOnlyTheSaveFile) {
  MakeTheater(8);
  WriteWhiteBmp(dir / "map.bmp", 512);
  RunResult run =
      RunWith({"~ElevSave=0", "0", "3000", "35.25", "124.5", "~" + (dir / "map.bmp"), "~" + (dir / "saved.dat")});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(texts::kDescribeElevSave), std::string::npos) << run.err;
  ASSERT_FALSE(Stages(run.err).empty());
  EXPECT_EQ(Stages(run.err).back(), Stage(texts::kStageSaveElevations, 0));
  for (int level = 0; level <= 5; ++level) EXPECT_TRUE(Unchanged(level)) << level;
  std::vector<std::uint8_t> saved = ReadBytes(dir / "saved.dat");
  Level before = ReadLevel(OriginalPath(0));
  ASSERT_EQ(saved.size(), before.post.size() * 2);
  int wrong = 0;
  for (std::size_t i = 0; i < before.post.size(); ++i) {
    const TerrainPost& old = before.post[i];
    int expected = (old.textureId == kSkipTexture[0] || old.elevation < 0) ? std::max<int>(old.elevation, -500)
                                                                           : kWhiteFeet;
    int value = static_cast<std::int16_t>(saved[2 * i] | (saved[2 * i + 1] << 8));
    wrong += value != expected;
  }
  EXPECT_EQ(wrong, 0);
}

TEST_F(Meshmend, MultiLevelElevRunsLevelsZeroToTheLastOne) {
  MakeTheater(8);
  WriteWhiteBmp(dir / "map.bmp", 512);  // a whole multiple of levels 0, 1 and 2
  RunResult run = RunWith({"~Elev=-2", "0", "3000", "35.25", "124.5", "~" + (dir / "map.bmp")});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
  std::vector<std::string> stages = Stages(run.err);
  EXPECT_EQ(std::count(stages.begin(), stages.end(), std::string(texts::kBmpStage)), 3);
  EXPECT_EQ(stages.back(), Stage(texts::kStageSaveLevel, 2));
  EXPECT_EQ(LevelsNotReplaced(0, 2, kWhiteFeet), std::vector<int>{});
  for (int level : {3, 4, 5}) EXPECT_TRUE(Unchanged(level)) << level;
}

TEST_F(Meshmend, AMissingLevelFileEndsTheRunThere) {
  MakeTheater(8);
  fs::remove(LevelPath(3));
  RunResult run = RunWith({});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find(Box(texts::kOpenL2, {LevelPath(3)}) + "\n"), std::string::npos) << run.err;
  for (int level = 0; level <= 2; ++level) EXPECT_EQ(WrongNormals(ReadLevel(LevelPath(level))), 0) << level;
  for (int level : {4, 5}) EXPECT_TRUE(Unchanged(level)) << level;
  EXPECT_EQ(Stages(run.err).back(), Stage(texts::kStageSaveLevel, 2));
}

// A write that fails, past the file-size limit (ulimit -f) or on a full device, is told in
// a box naming the file and the system's reason. A failed level save ends the run before
// the next level. The preview is no part of the run's result: one that cannot be written
// is left out without a word and the run goes on, but no cut preview is left behind.
TEST_F(Meshmend, AWriteThatFailsIsToldNamingTheFile) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::FileSizeLimit);
  MakeTheater(8);
  std::string error;
  ASSERT_TRUE(meshmend_testing::WriteFlatDed(dir / "area.ded", &error)) << error;
  WriteWhiteBmp(dir / "map.bmp", 128);
  const std::string saved = dir / "saved.dat";
  const std::vector<std::string> elevSave{"~ElevSave=0", "0", "3000", "35.25", "124.5", "~" + (dir / "area.ded"),
                                          "~" + saved};
  const std::vector<std::string> bmp{"~Elev=2", "0", "3000", "35.25", "124.5", "~" + (dir / "map.bmp")};
  const std::string tooLarge = std::strerror(EFBIG);
  const std::string preview(texts::kPreviewFile);
  auto levelBoxes = [&](int level) {
    return std::vector<std::string>{Box(texts::kLevelWrite, {LevelPath(level), tooLarge}),
                                    Box(texts::kL2EndOfFile) + "\n" + LevelPath(level),
                                    Box(texts::kL2Error) + "\n" + LevelPath(level)};
  };
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::optional<std::uint64_t> limit;
    bool previewOnFullDevice;
    std::vector<std::string> boxes;  // in this order
    std::vector<int> unchanged;      // theater levels as they were
    std::vector<int> replaced;       // levels given the BMP's elevations
  } cases[] = {
      {"saved file, no byte fits", elevSave, 0, false, {Box(texts::kSavedFileWrite, {saved, tooLarge})},
       {0, 1, 2, 3, 4, 5}, {}},
      {"inside the saved file", elevSave, 100001, false, {Box(texts::kSavedFileWrite, {saved, tooLarge})},
       {0, 1, 2, 3, 4, 5}, {}},
      {"inside level 0 of a normals run", {}, 100000, false, levelBoxes(0), {1, 2, 3, 4, 5}, {}},
      {"preview and level, no byte fits", bmp, 0, false, levelBoxes(2), {0, 1, 2, 3, 4, 5}, {}},
      {"preview on a full device", bmp, std::nullopt, true, {}, {0, 1, 3, 4, 5}, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (int level = 0; level <= 5; ++level)
      fs::copy_file(OriginalPath(level), LevelPath(level), fs::copy_options::overwrite_existing);
    fs::remove(saved);
    fs::remove_all(work);
    fs::create_directories(work);
    if (c.previewOnFullDevice) fs::create_symlink("/dev/full", work + "/" + preview);
    RunOptions options;
    options.fileSizeLimit = c.limit;
    RunResult run = RunWith(c.args, options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::size_t at = 0;
    for (const std::string& box : c.boxes) {
      std::size_t found = run.err.find(box + "\n", at);
      EXPECT_NE(found, std::string::npos) << "missing or out of order: " << box << "\n" << run.err;
      if (found == std::string::npos) break;
      at = found + box.size();
    }
    if (c.args == bmp) {
      EXPECT_FALSE(fs::exists(fs::symlink_status(work + "/" + preview)));
    }
    for (int level : c.unchanged) EXPECT_TRUE(Unchanged(level)) << level;
    for (int level : c.replaced) EXPECT_EQ(LevelsNotReplaced(level, level, kWhiteFeet), std::vector<int>{});
    if (c.args.empty()) {  // the normals run ends with the level it could not save
      std::vector<std::string> stages = Stages(run.err);
      EXPECT_EQ(std::find(stages.begin(), stages.end(), Stage(texts::kStageBuildMatrix, 1)), stages.end()) << run.err;
    }
  }
}

// Ctrl-C stops the run. It is pressed while level 1 loads; the loop sees it as the worker
// starts on the level's normals, so the level is never written, and the run ends saying so.
TEST_F(Meshmend, CtrlCDuringALevelLeavesItUnwrittenAndEndsTheRun) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  MakeTheater(32);
  ASSERT_GT(WrongNormals(ReadLevel(OriginalPath(1))), 0);
  RunOptions options;
  options.env = {"THEATER_THREADS=1"};
  options.onLine = InterruptAt({Stage(texts::kStageBuildMatrix, 1)});
  RunResult run = RunWith({}, options);
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_TRUE(run.err.ends_with(CancelLine({"terrain/theater.l0"}) + "\n")) << run.err;
  EXPECT_EQ(WrongNormals(ReadLevel(LevelPath(0))), 0);
  for (int level = 1; level <= 5; ++level) EXPECT_TRUE(Unchanged(level)) << level;
  std::vector<std::string> stages = Stages(run.err);
  EXPECT_EQ(std::find(stages.begin(), stages.end(), Stage(texts::kStageSaveLevel, 1)), stages.end()) << run.err;
  EXPECT_EQ(std::find(stages.begin(), stages.end(), Stage(texts::kStageBuildMatrix, 2)), stages.end()) << run.err;
  EXPECT_FALSE(run.Says(Stage(texts::kStageNormals, 1) + " 100%")) << run.err;
}

// On the console Ctrl-C is no Abort of one level: a multi-level run ends there too.
TEST_F(Meshmend, CtrlCInAMultiLevelElevRunEndsTheWholeRun) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  MakeTheater(32);
  WriteWhiteBmp(dir / "map.bmp", 2048);  // levels 0 to 3 of a 32-block theater
  RunOptions options;
  options.env = {"THEATER_THREADS=1"};
  options.onLine = InterruptAt({Stage(texts::kStageBuildMatrix, 1)});
  RunResult run = RunWith({"~Elev=-3", "0", "3000", "35.25", "124.5", "~" + (dir / "map.bmp")}, options);
  EXPECT_EQ(run.exitCode, 130) << run.err;
  EXPECT_TRUE(run.err.ends_with(CancelLine({"terrain/theater.l0"}) + "\n")) << run.err;
  EXPECT_EQ(LevelsNotReplaced(0, 0, kWhiteFeet), std::vector<int>{});
  for (int level = 1; level <= 5; ++level) EXPECT_TRUE(Unchanged(level)) << level;
}

// A second stop signal ends the program at once. Here Ctrl-C and SIGTERM come together as
// level 1 begins to load (two Ctrl-Cs this close would arrive as one): the loop would see
// the first only once the load is over, so the second ends the job where it is, with the
// one line, level 0 saved and no temporary left.
TEST_F(Meshmend, ASecondStopSignalEndsTheProgram) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  MakeTheater(32);
  WriteWhiteBmp(dir / "map.bmp", 2048);
  RunOptions options;
  options.env = {"THEATER_THREADS=1"};
  options.onLine = [](testing_support::ProcessId pid, const std::string& line) {
    if (line != Stage(texts::kStageBuildMatrix, 1)) return;
    meshmend_testing::SendStop(pid, SIGINT);
    meshmend_testing::SendStop(pid, SIGTERM);
  };
  RunResult run = RunWith({"~Elev=-3", "0", "3000", "35.25", "124.5", "~" + (dir / "map.bmp")}, options);
  // The exit code is the first signal's, and either may be taken first.
  EXPECT_TRUE(run.exitCode == 128 + SIGINT || run.exitCode == 128 + SIGTERM) << run.exitCode << run.err;
  EXPECT_TRUE(run.err.ends_with(CancelLine({"terrain/theater.l0"}) + "\n")) << run.err;
  EXPECT_EQ(LevelsNotReplaced(0, 0, kWhiteFeet), std::vector<int>{});
  for (int level = 1; level <= 5; ++level) EXPECT_TRUE(Unchanged(level)) << level;
  std::vector<std::string> stages = Stages(run.err);
  EXPECT_EQ(std::find(stages.begin(), stages.end(), Stage(texts::kStageSaveLevel, 1)), stages.end()) << run.err;
  EXPECT_EQ(meshmend_testing::TemporariesBelow(theater), std::vector<std::string>{});
}

// Discovery: the registry's current theater under the installation directory, through
// its .tdf file when there is one; the "@" form instead of both.
TEST_F(Meshmend, FindsTheTheaterThroughTheRegistryOrTheOverride) {
  using platform::JoinPath;
  const struct {
    const char* name;
    std::string registryTheater;
    std::string tdf;  // contents of terrdata/theaterdefinition/<name>.tdf, if any
    std::string where;
    std::vector<std::string> args;
    // The path the run names, where it is not `where`: Windows finds names ignoring case
    // itself, so there the program names the path as it composed it.
    std::string namedOnWindows;
  } cases[] = {
      {"no .tdf", "Fixture", "", JoinPath(simDir, "terrdata/Fixture"), {}, ""},
      {".tdf", "Isle", "name Isle\r\nterraindir terrdata\\isle\\terrain dir\r\n",
       JoinPath(simDir, "terrdata/isle/terrain dir"), {}, ""},
      {"override", "Elsewhere", "", dir / "mine", {"~Update", "~x.dat", "@Mine", "@" + (dir / "mine")}, ""},
      // Names found as Wine finds them: the registry's and the .tdf's case need not be the folders'.
      {"registry's case", "Korea", "", JoinPath(simDir, "terrdata/korea"), {}, JoinPath(simDir, "terrdata/Korea")},
      {".tdf's case", "Lake", "terraindir TERRDATA\\LAKE\r\n", JoinPath(simDir, "terrdata/lake"), {},
       JoinPath(simDir, "TERRDATA/LAKE")},
      {"override's case", "Elsewhere", "", dir / "Mine2", {"~Update", "~x.dat", "@Mine", "@" + (dir / "MINE2")},
       dir / "MINE2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    installation.SetCurrentTheater(c.registryTheater);
    if (!c.tdf.empty()) WriteText(simDir + "/terrdata/theaterdefinition/" + c.registryTheater + ".tdf", c.tdf);
    theater = c.where;
    MakeTheater(8);
    RunResult run = RunWith(c.args);
    const std::string named = testing_support::kWindows && !c.namedOnWindows.empty() ? c.namedOnWindows : c.where;
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find("Theater: " + named + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    for (int level = 0; level <= 5; ++level) EXPECT_EQ(WrongNormals(ReadLevel(LevelPath(level))), 0) << level;
  }
}

// Names in two case variants are each said once, in the order met, on both front ends;
// a DED typed as a path of this system is found as Wine finds drive paths.
TEST_F(Meshmend, SaysEveryCaseNoteOnceAndFindsATypedPathWhateverItsCase) {
  if (testing_support::kWindows) GTEST_SKIP() << "Windows finds names ignoring case itself and has no Wine prefix paths";
  MakeTheater(8);
  fs::create_directories(prefix + "/dosdevices/c:/SIM");
  fs::create_directories(simDir + "/TerrData");
  fs::create_directories(dir / "Maps");
  std::string error;
  ASSERT_TRUE(meshmend_testing::WriteFlatDed(dir / "Maps/area.ded", &error)) << error;
  const std::string notes = prefix + "/dosdevices/c:/Sim: both Sim and SIM exist; using Sim\n" + simDir +
                            "/terrdata: both terrdata and TerrData exist; using terrdata\n";
  for (const char* ui : {"console", "qt"}) {
    SCOPED_TRACE(ui);
    RunOptions options;
    options.ui = ui;
    RunResult run = RunWith({"~Elev=2", "~" + (dir / "MAPS/AREA.ded")}, options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.err.find("Error"), std::string::npos) << run.err;
    const std::string expected = std::string(ui) == "qt" ? notes : "Theater: " + theater + "\n" + notes;
    const std::size_t at = run.err.find(expected);
    EXPECT_NE(at, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("exist; using", at + expected.size()), std::string::npos) << run.err;
    EXPECT_EQ(LevelsNotReplaced(2, 2, kHundredMetresFeet), std::vector<int>{});
  }
}

TEST_F(Meshmend, AMissingBaseDirectoryNamesTheSystemRegReadAndTheValue) {
  if (testing_support::kWindows) GTEST_SKIP() << "the registry is a Wine prefix's system.reg on Linux only";
  WriteText(prefix + "/system.reg",
            "WINE REGISTRY Version 2\n\n[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1\n\"curTheater\"=\"Korea\"\n");
  RunResult run = RunWith({});
  EXPECT_NE(run.err.find("Theater: /terrdata/Korea\nRead " + prefix +
                         "/system.reg: no value baseDir under key Software\\Brightvale\\Vantor\\Vantor.\n"),
            std::string::npos)
      << run.err;
}

TEST_F(Meshmend, HelpAndTheStopsBeforeAnyWindow) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, ""},
      {{"-h"}, 0, ""},
      {{"/?"}, 0, ""},
      {{"~Elev=2", "0", "3000"}, 1, Box(texts::kNoMapFile) + "\n"},
      {{"~ElevSave=0", "0", "3000", "~/maps/a.ded"}, 1, Box(texts::kNoSaveFile) + "\n"},
      {{"~Elev=7", "~/maps/a.ded"}, 1, Box(texts::kLevelOutOfRange, {"7"}) + "\n"},
  };
  for (const auto& c : cases) {
    RunResult run = RunWith(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
    if (c.exitCode == 0) {
      EXPECT_NE(run.out.find("Usage: meshmend"), std::string::npos);
    }
  }
}

}  // namespace
