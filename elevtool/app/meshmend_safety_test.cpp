// End-to-end runs of the meshmend binary that must leave a theater whole: failed writes,
// kills, interrupts, refused inputs and command lines. Each case compares the md5 and the
// permission bits of every file before and after, or with a finished run's files.
#include <gtest/gtest.h>
#include <signal.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/testing/meshmend_run.h"
#include "elevtool/elevtool_texts.h"
#include "platform/path_text.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "terrain/terrain_post.h"
#include "tools/elev/elev_fixture.h"
#include "tools/theater_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace texts = elevtool::texts;
using meshmend_testing::Box;
using meshmend_testing::FilesBelow;
using meshmend_testing::FileState;
using meshmend_testing::RunOptions;
using meshmend_testing::RunResult;
using meshmend_testing::Stage;
using meshmend_testing::TemporariesBelow;
using testing_support::ReadBytes;
using testing_support::TempDir;
using terrain::PostLayout;
using testing_support::WriteBytes;

using Files = std::map<std::string, FileState>;

/// The generator's --layout value for a post layout.
int LayoutOption(PostLayout layout) { return layout == PostLayout::Nine ? 9 : 7; }

using meshmend_testing::kThreadSanitized;
using meshmend_testing::LevelName;

using meshmend_testing::Installation;

class MeshmendSafety : public ::testing::Test {
 protected:
  /// The current theater: `blocks` level-2 blocks with all six levels.
  void MakeTheater(int blocks, PostLayout layout = PostLayout::Nine, bool withTail = true) {
    fixtures::MakeTheaterOptions options;
    options.dir = theater;
    options.blocks = blocks;
    options.layout = LayoutOption(layout);
    options.withTail = withTail;
    options.allLevels = true;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  }
  RunResult Run(const std::vector<std::string>& args, RunOptions options = {}) {
    if (options.cwd.empty()) options.cwd = work;
    if (options.prefix.empty()) options.prefix = installation.Prefix();
    fs::create_directories(options.cwd);
    return meshmend_testing::RunProgram(args, options);
  }
  /// What the run `args` leaves when nothing stops it: the theater's files after it ran on
  /// a copy of the theater as it is now, in an installation of its own.
  Files FinishedRun(const std::vector<std::string>& args) {
    return meshmend_testing::FinishedConsoleRun(args, installation, "Fixture", dir.Path());
  }
  /// Levels whose file is neither as `before` nor as `finished` has it.
  static std::vector<int> LevelsNeitherOldNorNew(const Files& now, const Files& before, const Files& finished) {
    std::vector<int> wrong;
    for (int level = 0; level <= 5; ++level) {
      const std::string name = LevelName(level);
      if (now.at(name) != before.at(name) && now.at(name) != finished.at(name)) wrong.push_back(level);
    }
    return wrong;
  }
  static std::vector<int> LevelsAsFinished(const Files& now, const Files& finished) {
    std::vector<int> done;
    for (int level = 0; level <= 5; ++level)
      if (now.at(LevelName(level)) == finished.at(LevelName(level))) done.push_back(level);
    return done;
  }

  TempDir dir;
  Installation installation{dir / "prefix"};
  std::string theater = installation.Theater("Fixture");
  std::string work = dir / "work";
};

// ---- Command lines that only ever do what they say ------------------------------------

// Help and version in every spelling print their text; a line with a word the grammar does
// not understand is refused naming it. Neither runs anything: the theater is as it was,
// in the window front end too.
TEST_F(MeshmendSafety, HelpVersionAndLinesNotUnderstoodTouchNothing) {
  MakeTheater(8);
  const Files before = FilesBelow(theater);
  auto refused = [](const texts::Box& box, std::initializer_list<std::string_view> args) {
    return Box(box, args) + "\n";
  };
  const std::string usage(meshmend::kUsageIntro.substr(0, meshmend::kUsageIntro.find('\n') + 1));
  const std::string version = std::string(texts::kVersion) + "\n";
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;  // what stdout begins with
    std::string err;  // all of stderr
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-help"}, 0, usage, ""},
      {{"/help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"/h"}, 0, usage, ""},
      {{"-?"}, 0, usage, ""},
      {{"/?"}, 0, usage, ""},
      {{"--HELP", "~Update", "~x.dat"}, 0, usage, ""},
      {{"--version"}, 0, version, ""},
      {{"-version"}, 0, version, ""},
      {{"/version"}, 0, version, ""},
      {{"~Elve=2", "0", "3000", "~f.ded"}, 2, "", refused(texts::kUnknownDirective, {"~Elve=2"})},
      {{"~Elev=abc", "~f.ded"}, 2, "", refused(texts::kBadLevel, {"~Elev=abc"})},
      {{"~Elev=2", "abc", "~f.ded"}, 2, "", refused(texts::kBadWholeValue, {"abc", "MIN"})},
      {{"~Elev=2", "0", "3000", "36.5x", "~f.ded"}, 2, "", refused(texts::kBadDecimalValue, {"36.5x", "LAT"})},
      {{"~Elev", "~f.ded"}, 2, "", refused(texts::kNoLevel, {"~Elev"})},
      {{"-v"}, 2, "", refused(texts::kUnknownWord, {"-v"})},
  };
  for (const char* ui : {"console", "qt"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ui) + " " + c.args[0]);
      RunOptions options;
      options.ui = ui;
      RunResult run = Run(c.args, options);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
      if (c.exitCode == 0 && c.out == version) {
        EXPECT_EQ(run.out, version);
      }
      EXPECT_EQ(run.err, c.err);
      EXPECT_EQ(FilesBelow(theater), before);
    }
  }
}

// ---- Whole-or-nothing saves -------------------------------------------------------------

// Under Wine there are no symbolic links, and of the permission bits only the read-only
// attribute: this case is Linux's.
#ifndef _WIN32
// A rewritten level is a new file renamed into place: it keeps the old one's permission
// bits, and a level that is a link stays a link, its file rewritten.
TEST_F(MeshmendSafety, ARewrittenLevelKeepsItsPermissionBitsAndItsLink) {
  MakeTheater(8);
  const Files finished = FinishedRun({});
  const std::string elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  fs::rename(theater + "/" + LevelName(1), elsewhere + "/theater.l1");
  fs::create_symlink(elsewhere + "/theater.l1", theater + "/" + LevelName(1));
  ASSERT_TRUE(fs::exists(theater + "/" + LevelName(1)));
  ASSERT_EQ(chmod((theater + "/" + LevelName(0)).c_str(), 0640), 0);
  ASSERT_EQ(chmod((theater + "/" + LevelName(2)).c_str(), 0604), 0);

  RunResult run = Run({});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  const Files after = FilesBelow(theater);
  EXPECT_EQ(after.at(LevelName(0)).md5, finished.at(LevelName(0)).md5);
  EXPECT_EQ(after.at(LevelName(0)).mode, 0640u);
  EXPECT_EQ(after.at(LevelName(2)).md5, finished.at(LevelName(2)).md5);
  EXPECT_EQ(after.at(LevelName(2)).mode, 0604u);
  EXPECT_EQ(after.at(LevelName(1)).link, elsewhere + "/theater.l1");
  EXPECT_EQ(meshmend_testing::Md5Of(elsewhere + "/theater.l1"), finished.at(LevelName(1)).md5);
  EXPECT_EQ(TemporariesBelow(dir.Path().string()), std::vector<std::string>{});
}
#endif  // _WIN32

// A write that fails (here past the file-size limit) leaves the file it was to replace as
// it was, and no temporary.
TEST_F(MeshmendSafety, AFailedWriteLeavesEveryFileAsItWasAndNoTemporary) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::FileSizeLimit);
  if (kThreadSanitized) GTEST_SKIP() << "the ThreadSanitizer runtime cannot start under a file-size limit";
  MakeTheater(8);
  std::string error;
  fs::create_directories(dir / "maps");
  ASSERT_TRUE(meshmend_testing::WriteFlatDed(dir / "maps/area.ded", &error)) << error;
  const std::string saved = dir / "out/saved.dat";
  const std::vector<std::string> elevSave{"~ElevSave=0", "0", "3000", "35.25", "124.5", "~" + (dir / "maps/area.ded"),
                                          "~" + saved};
  const std::string tooLarge = std::strerror(EFBIG);
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::uint64_t limit;
    bool oldSave;  // a saved file is there before the run
    std::string box;
  } cases[] = {
      {"level 0 of a normals run", {}, 100000, false,
       Box(texts::kLevelWrite, {platform::JoinPath(theater, LevelName(0)), tooLarge})},
      {"level 2 of a DED run", {"~Elev=2", "~" + (dir / "maps/area.ded")}, 0, false,
       Box(texts::kLevelWrite, {platform::JoinPath(theater, LevelName(2)), tooLarge})},
      {"a new saved file", elevSave, 100001, false, Box(texts::kSavedFileWrite, {saved, tooLarge})},
      {"an old saved file", elevSave, 100001, true, Box(texts::kSavedFileWrite, {saved, tooLarge})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out");
    if (c.oldSave) WriteBytes(saved, std::vector<std::uint8_t>(1000, 7));
    const Files theaterBefore = FilesBelow(theater), outBefore = FilesBelow(dir / "out");
    RunOptions options;
    options.fileSizeLimit = c.limit;
    RunResult run = Run(c.args, options);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.box + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(FilesBelow(theater), theaterBefore);
    EXPECT_EQ(FilesBelow(dir / "out"), outBefore);
    EXPECT_EQ(TemporariesBelow(dir.Path().string()), std::vector<std::string>{});
  }
}

// kill -9 in the middle of the saves: every level is whole, old or new. The temporaries it
// left go with the next run, which finishes the job.
TEST_F(MeshmendSafety, AKilledRunLeavesWholeLevelsAndTheNextRunRemovesItsTemporaries) {
  MakeTheater(32);
  const Files before = FilesBelow(theater);
  const Files finished = FinishedRun({});
  testing_support::ProcessId killed = 0;
  RunOptions options;
  options.onLine = [&](testing_support::ProcessId pid, const std::string& line) {
    if (line != Stage(texts::kStageSaveLevel, 0) || killed != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));  // into the write
    killed = pid;
    meshmend_testing::Kill(pid);
  };
  RunResult run = Run({}, options);
  ASSERT_NE(killed, testing_support::ProcessId{0}) << run.err;
  EXPECT_EQ(run.exitCode, meshmend_testing::kKilledExitCode) << run.err;
  EXPECT_EQ(LevelsNeitherOldNorNew(FilesBelow(theater), before, finished), std::vector<int>{});

  // Whether or not the kill found a temporary on disk, one of the dead run is there now.
  const std::string stale = theater + "/terrain/.tmp-" + std::to_string(killed) + "-theater.l3";
  if (!fs::exists(stale)) WriteBytes(stale, std::vector<std::uint8_t>(100, 1));
  RunResult next = Run({});
  EXPECT_EQ(next.exitCode, 1) << next.err;
  EXPECT_EQ(TemporariesBelow(theater), std::vector<std::string>{});
  EXPECT_EQ(FilesBelow(theater), finished);
}

// ---- Inputs checked against each other before anything is written --------------------

/// Sets a 4-byte little-endian value at `offset` of `path`.
void Patch(const std::string& path, std::size_t offset, std::uint32_t value) {
  auto bytes = ReadBytes(path);
  ASSERT_GE(bytes.size(), offset + 4);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  WriteBytes(path, bytes);
}

// Each refusal shows its box naming the files at fault and ends the run: no file of the
// theater, nor of the user's, has changed, and no temporary is left.
TEST_F(MeshmendSafety, InputsThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
  const std::string inputs = dir / "inputs";
  const std::string map = platform::JoinPath(theater, "terrain/theater.map");
  auto level = [&](int n) { return platform::JoinPath(theater, LevelName(n)); };
  auto savedFile = [&](std::size_t bytes) {
    WriteBytes(inputs + "/saved.dat", std::vector<std::uint8_t>(bytes, 0x11));
  };
  auto userPair = [&](int blocks, PostLayout layout) {
    fixtures::MakeTheaterOptions user;
    user.dir = inputs + "/user";
    user.blocks = blocks;
    user.layout = LayoutOption(layout);
    user.seed = 7;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(user, &error)) << error;
  };
  auto ded = [&](int south, int west) {
    std::string error;
    ASSERT_TRUE(meshmend_testing::WriteFlatDed(inputs + "/area.ded", &error, south, west)) << error;
  };
  const std::size_t level0Bytes = 2u * 512 * 512;  // one value per post of level 0
  const std::string userLevel = inputs + "/user/terrain/theater.l2";
  const struct {
    const char* what;
    bool withTail;
    std::function<void()> prepare;
    std::vector<std::string> args;
    std::vector<std::string> said;  // on one line, in this order
  } cases[] = {
      {"7-byte header beside 9-byte levels", false, [] {}, {},
       {"Level files do not fit: " + map, "7-byte", level(0), "9-byte"}},
      {"7-byte header, Update run", false, [&] { savedFile(level0Bytes); }, {"~Update", "~" + inputs + "/saved.dat"},
       {"Level files do not fit: " + map, "7-byte", level(0), "9-byte"}},
      {"feet is not a number", true, [&] { Patch(map, 0, 0x7fc00000u); }, {},
       {"Read Error: " + map + ": feet is not a finite number above 0."}},
      {"theater.o2 is no N x N table", true,
       [&] {
         auto bytes = ReadBytes(theater + "/terrain/theater.o2");
         bytes.resize(bytes.size() + 4);
         WriteBytes(theater + "/terrain/theater.o2", bytes);
       },
       {},
       {"Level files do not fit: " + platform::JoinPath(theater, "terrain/theater.o2") + ": ",
        "is not the size of an offset table"}},
      // Level 3 of an 8-block theater has 4 x 4 blocks; a whole 5 x 5 table would be read
      // as 4 x 4 and the level written from it.
      {"a whole offset table of another size", true,
       [&] {
         auto bytes = ReadBytes(theater + "/terrain/theater.o3");
         bytes.resize(4 * 5 * 5, 0);
         WriteBytes(theater + "/terrain/theater.o3", bytes);
       },
       {},
       {"Level files do not fit: " + platform::JoinPath(theater, "terrain/theater.o3") +
            " holds 5 x 5 blocks, but level 3",
        "4 x 4"}},
      {"an offset outside its level", true, [&] { Patch(theater + "/terrain/theater.o4", 4, 2304u * 100000); }, {},
       {"Level files do not fit: " + platform::JoinPath(theater, "terrain/theater.o4") + ": entry 1",
        "past the end of " + level(4)}},
      {"saved file one byte long", true, [&] { savedFile(level0Bytes + 1); }, {"~Update", "~" + inputs + "/saved.dat"},
       {Box(texts::kSavedFileLong, {inputs + "/saved.dat", std::to_string(512 * 512)})}},
      {"saved file one byte short", true, [&] { savedFile(level0Bytes - 1); }, {"~Update", "~" + inputs + "/saved.dat"},
       {Box(texts::kSavedFileShort, {inputs + "/saved.dat", std::to_string(512 * 512 - 1), std::to_string(512 * 512)})}},
      {"Replace pair of another size", true, [&] { userPair(4, PostLayout::Nine); },
       {"~Replace=2", "~" + inputs + "/user/terrain/theater"},
       {Box(texts::kReplaceMismatch, {userLevel, "4", "2", level(2), "8"})}},
      {"Replace pair of the other layout", true, [&] { userPair(8, PostLayout::Seven); },
       {"~Replace=2", "~" + inputs + "/user/terrain/theater"},
       {"Level files do not fit: " + map, "9-byte", userLevel, "7-byte"}},
      {"DED wholly outside the theater", true, [&] { ded(35, 126); }, {"~Elev=-2", "~" + inputs + "/area.ded"},
       {Box(texts::kDedOutside, {inputs + "/area.ded"})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(theater);
    fs::remove_all(inputs);
    fs::create_directories(inputs);
    MakeTheater(8, PostLayout::Nine, c.withTail);
    c.prepare();
    const Files theaterBefore = FilesBelow(theater), inputsBefore = FilesBelow(inputs);
    RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    std::size_t at = run.err.find(c.said.front());
    for (const std::string& part : c.said) {
      at = at == std::string::npos ? at : run.err.find(part, at);
      EXPECT_NE(at, std::string::npos) << "missing: " << part << "\n" << run.err;
    }
    if (at != std::string::npos) {
      EXPECT_EQ(run.err.find('\n', run.err.find(c.said.front())), run.err.find('\n', at)) << "on one line";
    }
    for (const std::string& stage : meshmend_testing::Stages(run.err))
      EXPECT_FALSE(stage.starts_with("Saving")) << stage;
    EXPECT_EQ(FilesBelow(theater), theaterBefore);
    EXPECT_EQ(FilesBelow(inputs), inputsBefore);
    EXPECT_EQ(TemporariesBelow(dir.Path().string()), std::vector<std::string>{});
  }
}

// A theater.map that ends early shows the box of the field it ends in, its own text on the
// first line and the header's path on the next; a bitmap the level cannot be sampled from
// says its size under its box. Each ends the run with every file as it was.
TEST_F(MeshmendSafety, ReadErrorsNameTheFileOnTheLineUnderTheirBox) {
  const std::string map = platform::JoinPath(theater, "terrain/theater.map");
  const std::string bmp = dir / "inputs/map.bmp";
  auto cutMap = [&](std::size_t size) {
    return [&, size] {
      auto bytes = ReadBytes(map);
      bytes.resize(size);
      WriteBytes(map, bytes);
    };
  };
  auto bitmap = [&](int width, int height) {
    return [&, width, height] {
      elev_fixtures::BmpOptions options;
      options.width = width;
      options.height = height;
      std::string error;
      fs::create_directories(dir / "inputs");
      ASSERT_TRUE(elev_fixtures::WriteBmp(options, bmp, &error)) << error;
    };
  };
  const std::vector<std::string> bmpRun{"~Elev=2", "0", "3000", "35.25", "124.5", "~" + bmp};
  const struct {
    const char* what;
    std::function<void()> prepare;
    std::vector<std::string> args;
    std::string first;  // the box's documented text, as the console prints it
    std::string second;
  } cases[] = {
      {"ends inside feet", cutMap(2), {}, Box(texts::kHeaderFeet), map},
      {"ends inside extra2", cutMap(10), {}, Box(texts::kHeaderMeaSize), map},
      {"ends inside the level count", cutMap(18), {}, Box(texts::kHeaderLevels), map},
      {"ends inside the near textured LOD", cutMap(22), {}, Box(texts::kHeaderNearLod), map},
      {"ends inside the far textured LOD", cutMap(26), {}, Box(texts::kHeaderFarLod), map},
      {"ends inside the palette", cutMap(600), {}, Box(texts::kHeaderPalette), map},
      {"ends inside the level table", cutMap(1052 + 8 * 3 + 2), {}, Box(texts::kHeaderLevelSize), map},
      {"ends inside the level table, Update run", cutMap(1060), {"~Update", "~" + (dir / "none.dat")},
       Box(texts::kHeaderLevelSize), map},
      {"no level-2 size for a BMP run", [&] { Patch(map, 1052 + 2 * 8, 0); bitmap(128, 128)(); }, bmpRun,
       Box(texts::kHeaderLevelSize), map},
      // Level 2 of an 8-block theater has 128 posts a side.
      {"a BMP of another size than the level", bitmap(100, 100), bmpRun, Box(texts::kNotBmp, {bmp}),
       "The image is 100 x 100 pixels; level 2 needs a width that is a multiple of 128 and a height from that width "
       "to 127 rows more."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(theater);
    fs::remove_all(dir / "inputs");
    MakeTheater(8);
    c.prepare();
    const Files before = FilesBelow(theater);
    RunResult run = Run(c.args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_NE(run.err.find(c.first + "\n" + c.second + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(FilesBelow(theater), before);
    EXPECT_EQ(TemporariesBelow(dir.Path().string()), std::vector<std::string>{});
  }
}

// A DED that covers a part of the theater is no refusal: the warning is shown, the part it
// leaves out is sea, and the level is written.
TEST_F(MeshmendSafety, ADedThatCoversAPartOfTheTheaterStillRunsWithItsWarning) {
  MakeTheater(8);
  // The theater (about 0.44 degrees wide) across the meridian 125 E; the DED ends there.
  Patch(theater + "/terrain/theater.map", 1052 + 8 * 6 + 4, std::bit_cast<std::uint32_t>(124.8f));
  std::string error;
  ASSERT_TRUE(meshmend_testing::WriteFlatDed(dir / "area.ded", &error)) << error;
  const Files before = FilesBelow(theater);
  RunResult run = Run({"~Elev=2", "~" + (dir / "area.ded")});
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_NE(run.err.find(Box(texts::kDedNoCover) + "\n" + (dir / "area.ded") + "\n"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(texts::kDedOutside.text.substr(3)), std::string::npos) << run.err;
  const Files after = FilesBelow(theater);
  for (int level = 0; level <= 5; ++level)
    EXPECT_EQ(after.at(LevelName(level)) != before.at(LevelName(level)), level == 2) << level;
}

// ---- Interrupts ----------------------------------------------------------------------

/// How often `text` occurs in `in`.
int Count(const std::string& in, std::string_view text) {
  int n = 0;
  for (std::size_t at = in.find(text); at != std::string::npos; at = in.find(text, at + 1)) ++n;
  return n;
}

// Ctrl-C or SIGTERM at a few moments of a normals run: the run stops, each level is as it
// was or as a finished run leaves it, the one line names the levels saved before the stop,
// and the exit code tells the signal.
TEST_F(MeshmendSafety, AStoppedNormalsRunKeepsWholeLevelsAndSaysWhichWereSaved) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  MakeTheater(32);
  const Files before = FilesBelow(theater);
  const Files finished = FinishedRun({});
  for (int level = 0; level <= 5; ++level)
    ASSERT_NE(before.at(LevelName(level)), finished.at(LevelName(level))) << "the fixture must need mending";
  const std::string copy = dir / "pristine";
  fs::copy(theater, copy, fs::copy_options::recursive);
  const struct {
    const char* what;
    std::string at;  // the stage line that sends the signal; empty: the theater line
    int signal;
    bool twice;      // a second Ctrl-C soon after the first
  } cases[] = {
      {"before the start", "", SIGINT, false},
      {"loading level 0", Stage(texts::kStageBuildMatrix, 0), SIGINT, false},
      {"normals of level 2", Stage(texts::kStageNormals, 2), SIGINT, false},
      {"saving level 3", Stage(texts::kStageSaveLevel, 3), SIGINT, false},
      {"SIGTERM saving level 1", Stage(texts::kStageSaveLevel, 1), SIGTERM, false},
      {"twice, saving level 0", Stage(texts::kStageSaveLevel, 0), SIGINT, true},
      // Level 0's old file is still being let go behind the load of level 1.
      {"loading level 1", Stage(texts::kStageBuildMatrix, 1), SIGINT, false},
      {"SIGTERM twice, loading level 1", Stage(texts::kStageBuildMatrix, 1), SIGTERM, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(theater);
    fs::copy(copy, theater, fs::copy_options::recursive);
    RunOptions options;
    bool sent = false;
    options.onLine = [&](testing_support::ProcessId pid, const std::string& line) {
      if (sent || !(c.at.empty() ? line.starts_with(meshmend::kConsoleTheaterLine) : line == c.at)) return;
      sent = true;
      meshmend_testing::SendStop(pid, c.signal);
      if (!c.twice) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      meshmend_testing::SendStop(pid, c.signal);
    };
    RunResult run = Run({}, options);
    ASSERT_TRUE(sent) << run.err;
    EXPECT_EQ(run.exitCode, 128 + c.signal) << run.err;
    const Files after = FilesBelow(theater);
    EXPECT_EQ(LevelsNeitherOldNorNew(after, before, finished), std::vector<int>{});
    std::string saved;
    for (int level : LevelsAsFinished(after, finished)) saved += (saved.empty() ? "" : ", ") + LevelName(level);
    const std::string line = saved.empty() ? platform::FormatText(meshmend::kCancelledUnchanged, {theater})
                                           : platform::FormatText(meshmend::kCancelledSomeSaved, {saved, theater});
    EXPECT_EQ(Count(run.err, "meshmend: cancelled"), 1) << run.err;
    EXPECT_TRUE(run.err.ends_with(line + "\n")) << line << "\n" << run.err;
    EXPECT_EQ(TemporariesBelow(theater), std::vector<std::string>{});
    if (c.at.empty()) {
      EXPECT_EQ(after, before);
    }
  }
}

// A Replace run writes only the user's pair: a stop names that file.
TEST_F(MeshmendSafety, AStoppedReplaceRunNamesTheUsersFileUnchanged) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  MakeTheater(32);
  fixtures::MakeTheaterOptions user;
  user.dir = dir / "user";
  user.blocks = 32;
  user.seed = 99;
  std::string error;
  ASSERT_TRUE(fixtures::MakeTheater(user, &error)) << error;
  const Files theaterBefore = FilesBelow(theater), userBefore = FilesBelow(user.dir);
  RunOptions options;
  options.onLine = [](testing_support::ProcessId pid, const std::string& line) {
    if (line == Stage(texts::kStageNormals, 2)) meshmend_testing::SendStop(pid, SIGINT);
  };
  RunResult run = Run({"~Replace=2", "~" + user.dir + "/terrain/theater"}, options);
  EXPECT_EQ(run.exitCode, 130) << run.err;
  const std::string line = platform::FormatText(meshmend::kCancelledUnchanged, {user.dir + "/terrain/theater.l2"});
  EXPECT_TRUE(run.err.ends_with(line + "\n")) << run.err;
  EXPECT_EQ(FilesBelow(theater), theaterBefore);
  EXPECT_EQ(FilesBelow(user.dir), userBefore);
}

}  // namespace
