// End-to-end runs of the lodforge program on the console, on generated theaters.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <regex>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/testing/lodforge_run.h"
#include "builder/build_texts.h"
#include "platform/path_text.h"
#include "platform/registry.h"
#include "platform/testing/registry_setup.h"
#include "platform/text_util.h"
#include "terrain/byte_order.h"
#include "terrain/level_reader.h"
#include "tools/fixture_textures.h"

namespace lodforge {
namespace {

namespace fs = std::filesystem;
using namespace lodforge_testing;
using testing_support::ReadBytes;
using testing_support::TempDir;

// The order in which `texts` first appear in `err`; fails on a text that is missing.
void ExpectInOrder(const std::string& err, const std::vector<std::string_view>& texts) {
  size_t at = 0;
  for (std::string_view text : texts) {
    size_t found = err.find(text, at);
    ASSERT_NE(found, std::string::npos) << "missing or out of order: " << text << "\n" << err;
    at = found + text.size();
  }
}

class Lodforge : public testing::Test {
 protected:
  /// Makes drive C: of the simulator's paths the temporary "drive" folder and returns
  /// `path` below it ("Games\\Korea") as the registry holds it: on Linux drive C: of the
  /// prefix, linked to the folder; on Windows no drive of its own, so the folder's own path.
  std::string OnDrive(std::string_view path) {
    if (testing_support::kWindows) return temp / "drive" + "\\" + std::string(path);
    if (!fs::exists(prefix + "/dosdevices/c:")) {
      fs::create_directories(prefix + "/dosdevices");
      fs::create_directory_symlink(temp / "drive", prefix + "/dosdevices/c:");
    }
    return "C:\\" + std::string(path);
  }
  /// Where the program opens `path` ("sim/terrdata/korea") below that drive, as it names it.
  std::string Opened(std::string_view path) const {
    if (testing_support::kWindows) return platform::JoinPathAlways(temp / "drive", path);
    return prefix + "/dosdevices/c:/" + std::string(path);
  }
  /// The registry's theater directory set to `theaterDir` (as OnDrive gives it) until the
  /// next call or the end of the case.
  void SetTheaterDir(const std::string& theaterDir) {
    registry.reset();
    registry.emplace(prefix, std::vector<testing_support::RegistryValue>{
                                 {std::string(kRegistryKey), std::string(kRegistryTheaterDir), theaterDir}});
    ASSERT_TRUE(registry->Ok());
  }
  /// What the console says when the registry lacks the value: a registry file names itself
  /// (Linux); the system's own registry has no file to name, and nothing is said (Windows).
  std::string MissingValueNote() const {
    return platform::FormatText(platform::kRegistryValueMissing,
                                {prefix + "/system.reg", kRegistryTheaterDir, kRegistryKey});
  }

  TempDir temp;
  std::string prefix = temp / "wine";
  std::optional<testing_support::RegistrySetup> registry;
};

TEST_F(Lodforge, AutoRunBuildsEveryLevelAndEndsByItself) {
  for (int layout : {9, 7}) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    const std::string dir = MakeFixture(temp / ("theater" + std::to_string(layout)), 8, layout);
    const std::vector<std::uint8_t> palBefore = ReadBytes(dir + "/texture/farTiles.pal");
    ProgramRun run = RunLodforge({"/auto", dir}, prefix);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.Says(kFailedText)) << run.err;
    ExpectInOrder(run.err, {platform::FormatText(kConsoleDirectoryLine, {dir}), kCheckFilesTitle,
                            builder::kGenerateLevel1, builder::kNormalsLevel1, builder::kGenerateLevel0,
                            builder::kNormalsLevel0, builder::kGenerateLevel3, builder::kNormalsLevel3,
                            builder::kGenerateLevel4, builder::kNormalsLevel4, builder::kGenerateLevel5,
                            builder::kNormalsLevel5});
    EXPECT_TRUE(run.Says("Textures: ")) << run.err;
    EXPECT_TRUE(run.Says("fbm: ")) << run.err;
    ExpectLevel(dir, 1, 16, layout);
    ExpectLevel(dir, 0, 32, layout);
    ExpectLevel(dir, 3, 4, layout);
    ExpectLevel(dir, 4, 2, layout);
    ExpectLevel(dir, 5, 1, layout);

    // farTiles.raw holds whole 1024-byte tiles; their count lands at byte 1024 of the
    // palette file, followed by a zero word, and nothing else in it changes.
    std::uintmax_t raw = SizeOf(dir + "/texture/farTiles.raw");
    ASSERT_GT(raw, 0u);
    EXPECT_EQ(raw % 1024u, 0u);
    std::vector<std::uint8_t> pal = ReadBytes(dir + "/texture/farTiles.pal");
    ASSERT_EQ(pal.size(), palBefore.size());
    EXPECT_EQ(terrain::ReadU32LE(pal.data() + 1024), raw / 1024u);
    EXPECT_EQ(terrain::ReadU32LE(pal.data() + 1028), 0u);
    EXPECT_TRUE(std::equal(pal.begin(), pal.begin() + 1024, palBefore.begin()));
    EXPECT_TRUE(std::equal(pal.begin() + 1032, pal.end(), palBefore.begin() + 1032));
  }
}

// The texture ids the posts of a theater's level 2 carry, ascending.
std::vector<std::uint32_t> Level2TextureIds(const std::string& dir) {
  std::set<std::uint32_t> ids;
  terrain::LevelReader reader;
  EXPECT_TRUE(reader.Open(dir + "/terrain/theater.l2", platform::MapMode::ReadOnly));
  reader.SetLayout(terrain::PostLayout::Nine);
  for (int y = 0; y < reader.PostsPerSide(); ++y)
    for (int x = 0; x < reader.PostsPerSide(); ++x) {
      terrain::TerrainPost post;
      EXPECT_TRUE(reader.ReadPost(x, y, post));
      ids.insert(post.textureId);
    }
  return {ids.begin(), ids.end()};
}

// A texture.zip without the thumbnails of `ids`, a missing or short farTiles.pal: the
// build still succeeds and ends with one warning line for each kind of problem, saying what
// it did; the levels are those of the whole theater, and the palette is left unmade or
// padded as the line says.
TEST_F(Lodforge, TextureProblemsEndTheRunWithAWarningLineEach) {
  const std::string whole = MakeFixture(temp / "whole", 8);
  ProgramRun reference = RunLodforge({"/auto", whole}, prefix);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  EXPECT_FALSE(reference.Says("warning")) << reference.err;
  const auto built = TheaterFiles(whole);
  const std::vector<std::uint32_t> used = Level2TextureIds(whole);
  ASSERT_GE(used.size(), 3u);
  const std::vector<std::uint32_t> dropped(used.begin(), used.begin() + 3);

  auto dropThumbnails = [&](const std::string& dir) {
    std::vector<fixtures::FixtureTile> kept;
    for (const fixtures::FixtureTile& tile : fixtures::FixtureTiles())
      if (std::find(dropped.begin(), dropped.end(), tile.tileId) == dropped.end()) kept.push_back(tile);
    fs::remove(dir + "/texture/texture.zip");
    std::string error;
    ASSERT_TRUE(fixtures::WriteThumbnailZip(dir + "/texture/texture.zip", kept, &error)) << error;
  };
  const std::vector<std::uint8_t> shortPalette(100, 0x2A);
  auto thumbnailsLine = [&] {
    std::string ids;
    for (std::uint32_t id : dropped) ids += (ids.empty() ? "" : ", ") + std::to_string(id);
    return platform::FormatText(kWarnThumbnailsUnread, {"3", ids});
  };
  const struct {
    const char* what;
    bool thumbnails;
    std::optional<std::vector<std::uint8_t>> palette;  // nothing: no farTiles.pal
  } cases[] = {
      {"thumbnails missing", true, ReadBytes(whole + "/texture/farTiles.pal")},
      {"no palette", false, std::nullopt},
      {"a short palette", false, shortPalette},
      {"thumbnails missing and no palette", true, std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), 8);
    if (c.thumbnails) dropThumbnails(dir);
    if (c.palette) {
      testing_support::WriteBytes(dir + "/texture/farTiles.pal", *c.palette);
    } else {
      fs::remove(dir + "/texture/farTiles.pal");
    }
    const auto inputs = TheaterFiles(dir);
    ProgramRun run = RunLodforge({"/auto", dir}, prefix);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    const std::uint64_t rawBytes = SizeOf(dir + "/texture/farTiles.raw");
    EXPECT_EQ(rawBytes, SizeOf(whole + "/texture/farTiles.raw"));
    const std::string count = std::to_string(rawBytes / 1024);
    const std::string palettePath = platform::JoinPathAlways(dir, "texture/farTiles.pal");
    std::vector<std::string> warnings;
    if (c.thumbnails) warnings.push_back(thumbnailsLine());
    if (!c.palette) warnings.push_back(platform::FormatText(kWarnPaletteMissing, {palettePath, count}));
    if (c.palette == shortPalette)
      warnings.push_back(platform::FormatText(kWarnPaletteShort, {palettePath, "100", "1032", count}));
    // After the last pass, one whole line each, in this order, and no other warning.
    std::vector<std::string_view> order{builder::kNormalsLevel5};
    std::vector<std::string> lines;
    for (const std::string& warning : warnings) lines.push_back((lines.empty() ? "\n" : "") + warning + "\n");
    order.insert(order.end(), lines.begin(), lines.end());
    ExpectInOrder(run.err, order);
    std::size_t said = 0;
    for (std::size_t at = run.err.find("warning"); at != std::string::npos; at = run.err.find("warning", at + 1)) ++said;
    EXPECT_EQ(said, warnings.size()) << run.err;

    // The levels are those of the whole theater; the inputs are as they were, but for
    // the palette's count.
    const auto after = TheaterFiles(dir);
    for (const auto& [name, state] : built) {
      if (name.starts_with("terrain/")) {
        EXPECT_EQ(after.at(name), state) << name;
      }
    }
    EXPECT_EQ(after.at("texture/farTiles.raw") == built.at("texture/farTiles.raw"), !c.thumbnails);
    for (const auto& [name, state] : inputs) {
      if (name != "texture/farTiles.pal") {
        EXPECT_EQ(after.at(name), state) << name;
      }
    }
    if (!c.palette) {
      EXPECT_FALSE(Exists(palettePath));
    } else if (c.palette == shortPalette) {
      const std::vector<std::uint8_t> pal = ReadBytes(palettePath);
      ASSERT_EQ(pal.size(), 1032u);
      EXPECT_TRUE(std::equal(shortPalette.begin(), shortPalette.end(), pal.begin()));
      EXPECT_TRUE(std::all_of(pal.begin() + 100, pal.begin() + 1024, [](std::uint8_t b) { return b == 0; }));
      EXPECT_EQ(terrain::ReadU32LE(pal.data() + 1024), rawBytes / 1024);
      EXPECT_EQ(terrain::ReadU32LE(pal.data() + 1028), 0u);
    } else {
      EXPECT_EQ(ReadBytes(palettePath), ReadBytes(whole + "/texture/farTiles.pal"));
    }
    EXPECT_EQ(TemporariesBelow(dir), std::vector<std::string>{});
  }
}

// A window has no lines of its own: a build there that succeeded prints its warnings on stderr.
TEST_F(Lodforge, TheWindowPrintsTheTextureWarningsOnStderr) {
  const std::string dir = MakeFixture(temp / "theater", 4);
  fs::remove(dir + "/texture/farTiles.pal");
  testing_support::ProgramStart start;
  start.program = kLodforge;
  start.args = {"/auto", dir};
  start.env = {"THEATER_UI=qt", "QT_QPA_PLATFORM=offscreen", "WINEPREFIX=" + prefix};
  ProgramRun run = RunStart(start);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  const std::string count = std::to_string(SizeOf(dir + "/texture/farTiles.raw") / 1024);
  EXPECT_TRUE(run.Says(platform::FormatText(kWarnPaletteMissing, {platform::JoinPathAlways(dir, "texture/farTiles.pal"), count}) + "\n"))
      << run.err;
  EXPECT_FALSE(Exists(dir + "/texture/farTiles.pal"));
}

// The last line of stderr, without its line end.
std::string LastLine(const std::string& err) {
  const std::size_t end = err.size() - (err.ends_with('\n') ? 1 : 0);
  const std::size_t begin = err.rfind('\n', end == 0 ? 0 : end - 1);
  return err.substr(begin == std::string::npos ? 0 : begin + 1, end - (begin == std::string::npos ? 0 : begin + 1));
}

// True when `line` is `before`, then seconds with one decimal, then `after`.
bool IsTimedLine(const std::string& line, const std::string& before, const std::string& after) {
  if (!line.starts_with(before) || !line.ends_with(after) || line.size() < before.size() + after.size()) return false;
  const std::string seconds = line.substr(before.size(), line.size() - before.size() - after.size());
  return std::regex_match(seconds, std::regex("[0-9]+\\.[0-9]"));
}

// In a pipe every pass has its first line and its last at 100 %, with no carriage return,
// and the run ends with one line of what it made: the levels of its options and the far
// tiles farTiles.pal counts.
TEST_F(Lodforge, AConsoleBuildEndsEachPassWholeAndSaysWhatItMade) {
  struct Case {
    std::vector<std::string> options;
    std::string made;  // before the far-tile count, if any
    bool farTiles;
    std::vector<std::string_view> passes;
  };
  const std::vector<std::string_view> refine = {builder::kGenerateLevel1, builder::kNormalsLevel1,
                                                builder::kGenerateLevel0, builder::kNormalsLevel0};
  const std::vector<std::string_view> coarsen = {builder::kGenerateLevel3, builder::kNormalsLevel3,
                                                 builder::kGenerateLevel4, builder::kNormalsLevel4,
                                                 builder::kGenerateLevel5, builder::kNormalsLevel5};
  std::vector<std::string_view> every = refine;
  every.insert(every.end(), coarsen.begin(), coarsen.end());
  const Case cases[] = {
      {{}, "levels 1, 0, 3, 4, 5", true, every},
      {{"/l3only"}, "levels 3, 4, 5", true, coarsen},
      {{"/L01ONLY"}, "levels 1, 0", false, refine},
      {{"/l3only", "-l01only"}, "no levels", false, {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), 8);
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), "/auto");
    args.push_back(dir);
    SCOPED_TRACE(c.made);
    ProgramRun run = RunLodforge(args, prefix);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.find('\r'), std::string::npos) << run.err;
    std::vector<std::string> passes = {std::string(kCheckFilesTitle) + "\n", std::string(kCheckFilesTitle) + " 100%\n"};
    for (std::string_view pass : c.passes) {
      passes.push_back(std::string(pass) + "\n");
      passes.push_back(std::string(pass) + " 100%");
    }
    std::vector<std::string_view> inOrder(passes.begin(), passes.end());
    ExpectInOrder(run.err, inOrder);
    std::string made = c.made;
    if (c.farTiles) {
      const std::vector<std::uint8_t> pal = ReadBytes(dir + "/texture/farTiles.pal");
      ASSERT_GE(pal.size(), 1028u);
      made += " and " + std::to_string(terrain::ReadU32LE(pal.data() + 1024)) + " far tiles";
    }
    EXPECT_TRUE(IsTimedLine(LastLine(run.err), "lodforge: built " + made + " of " + dir + " in ", " s")) << run.err;
  }
}

// On a terminal 40, 80 or 200 columns wide, told by its size or by COLUMNS, every text the
// build draws leaves the last column free, so none wraps; each pass is left whole on a line
// of its own, with nothing before the first, and the summary comes last.
TEST_F(Lodforge, OnATerminalEachPassKeepsToOneLineWithinItsWidth) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::Terminals);
  struct Case {
    unsigned short size;  // the terminal's own columns, 0 for none
    std::string columns;  // COLUMNS
    int width;
  };
  const Case cases[] = {{40, "300", 40}, {80, "", 80}, {200, "20", 200}, {0, "40", 40}, {0, "200", 200}, {0, "", 80}};
  const std::string dir = MakeFixture(temp / "theater", 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " columns, COLUMNS=" + c.columns);
    testing_support::ProgramStart start = LodforgeStart({"/auto", dir}, prefix);
    start.env.push_back("COLUMNS=" + c.columns);
    start.errTerminalColumns = c.size;
    ProgramRun run = RunStart(start);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // What the terminal keeps of each line: the text after its last carriage return.
    std::string err = run.err;
    for (std::size_t at; (at = err.find("\033[K")) != std::string::npos;) err.erase(at, 3);
    std::vector<std::string> lines;
    for (std::size_t begin = 0, end; (end = err.find('\n', begin)) != std::string::npos; begin = end + 1)
      lines.push_back(err.substr(begin, end - begin));
    ASSERT_TRUE(err.ends_with("\n")) << run.err;
    ASSERT_EQ(lines.size(), 1u + 11u + 1u) << run.err;  // the directory, the passes, the summary
    EXPECT_EQ(lines.front(), platform::FormatText(kConsoleDirectoryLine, {dir}));
    EXPECT_TRUE(lines.back().starts_with("lodforge: built levels 1, 0, 3, 4, 5 and ")) << lines.back();
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) {
      const std::string& line = lines[i];
      ASSERT_TRUE(line.starts_with("\r")) << line;
      for (std::size_t begin = 1, end; begin <= line.size(); begin = end + 1) {
        end = std::min(line.find('\r', begin), line.size());
        EXPECT_LT(static_cast<int>(end - begin), c.width) << line.substr(begin, end - begin);
      }
      EXPECT_NE(line.substr(line.rfind('\r')).find(" 100%"), std::string::npos) << line;
    }
    EXPECT_NE(lines[1].find("Check Files"), std::string::npos) << lines[1];
  }
}

// A build that fails says, last, that it stopped and that the theater is as it was; and so
// it is.
TEST_F(Lodforge, AFailedConsoleBuildEndsSayingTheTheaterIsUnchanged) {
  const std::string dir = MakeFixture(temp / "theater", 8);
  fs::create_directories(dir + "/terrain/theater.l4");  // level 4 cannot be written
  const auto before = TheaterFiles(dir);
  ProgramRun run = RunLodforge({"/auto", dir}, prefix);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(IsTimedLine(LastLine(run.err), "lodforge: stopped after ", " s; " + dir + " is unchanged")) << run.err;
  EXPECT_FALSE(run.Says("lodforge: built ")) << run.err;
  EXPECT_EQ(testing_support::Differences(before, TheaterFiles(dir)), "");
  EXPECT_TRUE(testing_support::TemporariesBelow(dir).empty());
}

// Paths have no length limit of their own and are never format strings: a theater deeper
// than 1024 bytes, with a "%" in its name, builds, and a missing file is named in full.
// On Windows the test's std::filesystem lists no directory past MAX_PATH, so TempDir could
// not remove a theater that deep: it is moved up to `top` and the empty chain above it is
// removed one directory at a time, in the "\\?\" form that has no length limit.
struct DeepTheaterRemoval {
  fs::path top, deep;
  ~DeepTheaterRemoval() {
    if (!testing_support::kWindows) return;
    const auto unlimited = [](const fs::path& path) { return fs::path(L"\\\\?\\" + path.wstring()); };
    std::error_code ignored;
    fs::rename(unlimited(deep / "theater"), unlimited(top / "moved"), ignored);
    for (fs::path path = deep; path != top; path = path.parent_path()) fs::remove(unlimited(path), ignored);
  }
};

TEST_F(Lodforge, LongPathsWithPercentSignsAreUsedWhole) {
  fs::path deep = temp.Path();
  for (char c : std::string("abcde")) deep /= std::string(240, c) + "%s%d";
  const DeepTheaterRemoval removal{temp.Path(), deep};
  const std::string dir = MakeFixture((deep / "theater").string(), 2);
  ASSERT_GT(dir.size(), 1024u);

  ProgramRun built = RunLodforge({"/auto", dir}, prefix);
  EXPECT_EQ(built.exitCode, 0) << built.err;
  ExpectLevel(dir, 0, 8, 9);
  ExpectLevel(dir, 3, 1, 9);

  fs::remove(dir + "/texture/texture.bin");
  ProgramRun missing = RunLodforge({"/auto", dir}, prefix);
  EXPECT_EQ(missing.exitCode, 1) << missing.err;
  EXPECT_TRUE(missing.Says(platform::FormatText(kNoTextureBin, {platform::JoinPathAlways(dir, "texture/texture.bin")})))
      << missing.err;
}

TEST_F(Lodforge, EachMissingInputEndsWithItsMessageAndExitCodeOne) {
  struct MissingCase {
    std::vector<std::string> remove;
    std::string_view format;
    std::string reported;
  };
  const MissingCase cases[] = {
      {{"terrain/theater.l2", "terrain/theater.map", "terrain/theater.o2", "texture/texture.zip",
        "texture/texture.bin"},
       kNoLevel2File, "terrain/theater.l2"},
      {{"terrain/theater.map", "terrain/theater.o2", "texture/texture.zip", "texture/texture.bin"},
       kNoMapFile, "terrain/theater.map"},
      {{"terrain/theater.o2", "texture/texture.zip", "texture/texture.bin"}, kNoLevel2File,
       "terrain/theater.o2"},
      {{"texture/texture.zip", "texture/texture.bin"}, kNoTextureZip, "texture/texture.zip"},
      {{"texture/texture.bin"}, kNoTextureBin, "texture/texture.bin"},
  };
  int n = 0;
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.reported);
    const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), 2);
    for (const std::string& name : c.remove) fs::remove(dir + "/" + name);
    ProgramRun run = RunLodforge({"-auto", dir}, prefix);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    ExpectInOrder(run.err, {std::string(kProgramName) + ": " + platform::FormatText(c.format, {platform::JoinPathAlways(dir, c.reported)}),
                            kFailedText});
    EXPECT_FALSE(Exists(dir + "/terrain/theater.l1"));
  }
}

TEST_F(Lodforge, AGenerationFailureWithNobodyToCancelIsNotASuccess) {
  const std::string dir = MakeFixture(temp / "theater", 2);
  // Level 1 cannot be created where a directory stands in its place.
  fs::create_directories(dir + "/terrain/theater.l1");
  ProgramRun run = RunLodforge({"/auto", dir}, prefix);
  EXPECT_TRUE(run.Says(kFailedText)) << run.err;
  EXPECT_EQ(run.exitCode, 1) << run.err;
}

// Outputs of a theater that a build would not make, so that any file a run replaced shows.
void WriteStaleOutputs(const std::string& dir) {
  for (const char* name : {"terrain/theater.l0", "terrain/theater.o0", "terrain/theater.l1", "terrain/theater.o1",
                           "terrain/theater.l3", "terrain/theater.o3", "terrain/theater.l4", "terrain/theater.o4",
                           "terrain/theater.l5", "terrain/theater.o5", "texture/farTiles.raw"})
    testing_support::WriteBytes(dir + "/" + name, {'o', 'l', 'd', static_cast<std::uint8_t>(name[15])});
}

// A write that fails, past the file-size limit (ulimit -f), ends the build: the box names
// the file (never its temporary) and the system's reason, "Failed..." shows, the exit
// code is 1, and every file of the theater is as it was, with no temporary left: on a
// first build and on a rebuild alike.
TEST_F(Lodforge, AWriteThatFailsEndsTheBuildLeavingEveryFileAsItWas) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::FileSizeLimit);
  struct WriteCase {
    const char* what;
    int blocks;
    bool oneStoredBlock;  // every level-2 position names the same block: offsets outgrow levels
    std::vector<std::string> options;
    std::uint64_t limit;
    std::string failing;
  };
  const WriteCase cases[] = {
      {"no byte fits", 8, false, {}, 0, "terrain/theater.l1"},
      {"inside level 1", 8, false, {}, 100000, "terrain/theater.l1"},
      {"inside level 0", 8, false, {}, 1000000, "terrain/theater.l0"},
      // The far tiles of a small theater fit one buffer, written as the file is closed.
      {"inside the far tiles", 8, false, {"/l3only"}, 500000, "texture/farTiles.raw"},
      {"inside an offset table", 64, true, {"/l01only"}, 100000, "terrain/theater.o0"},
      // A 1-block theater has empty coarse levels and far tiles, so only the copy of the
      // palette with its count at byte 1024 reaches the limit.
      {"at the palette patch", 1, false, {"/l3only"}, 1024, "texture/farTiles.pal"},
      {"halfway through the palette patch", 1, false, {"/l3only"}, 1028, "texture/farTiles.pal"},
  };
  int n = 0;
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both ways of writing: by threads of the files' own, and sequentially.
    for (const char* threads : {"", "1"}) {
      for (bool rebuild : {false, true}) {
        SCOPED_TRACE(std::string("THEATER_THREADS=") + threads + (rebuild ? ", rebuild" : ", first build"));
        const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), c.blocks);
        if (c.oneStoredBlock) {
          std::vector<std::uint8_t> level2 = ReadBytes(dir + "/terrain/theater.l2");
          level2.resize(256 * 9);
          testing_support::WriteBytes(dir + "/terrain/theater.l2", level2);
          testing_support::WriteBytes(dir + "/terrain/theater.o2",
                                      std::vector<std::uint8_t>(4u * static_cast<unsigned>(c.blocks * c.blocks), 0));
        }
        if (rebuild) WriteStaleOutputs(dir);
        std::vector<std::string> args = c.options;
        args.insert(args.begin(), "/auto");
        args.push_back(dir);
        const auto before = TheaterFiles(dir);

        ProgramRun run = RunLodforge(args, prefix, nullptr, {{"THEATER_THREADS", threads}}, std::nullopt, c.limit);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        ExpectInOrder(run.err, {std::string(kProgramName) + ": " + std::string(builder::kCantWriteFile) + "\n" +
                                    std::strerror(EFBIG) + "\n" + dir + "/" + c.failing + "\n",
                                kFailedText});
        EXPECT_FALSE(run.Says(".tmp-")) << run.err;
        EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
      }
    }
  }
}

TEST_F(Lodforge, RestrictingOptionsChooseThePasses) {
  struct OptionCase {
    std::vector<std::string> options;
    bool refined, coarsened;
  };
  const OptionCase cases[] = {
      {{"/l3only"}, false, true},
      {{"-L01ONLY"}, true, false},
      {{"/l01only", "/L3Only"}, false, false},
  };
  int n = 0;
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.options[0]);
    const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), 8);
    // Existing level-1 and level-0 files stay as they are when those levels are skipped.
    testing_support::WriteBytes(dir + "/terrain/theater.l1", {'o', 'l', 'd'});
    testing_support::WriteBytes(dir + "/terrain/theater.o0", {'o', 'l', 'd'});
    const std::vector<std::uint8_t> palBefore = ReadBytes(dir + "/texture/farTiles.pal");
    std::vector<std::string> args = c.options;
    args.insert(args.begin(), "/auto");
    args.push_back(dir);
    ProgramRun run = RunLodforge(args, prefix);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(run.Says(kFailedText));
    if (c.refined) {
      ExpectLevel(dir, 1, 16, 9);
      ExpectLevel(dir, 0, 32, 9);
    } else {
      EXPECT_EQ(ReadBytes(dir + "/terrain/theater.l1"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
      EXPECT_EQ(ReadBytes(dir + "/terrain/theater.o0"), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
      EXPECT_FALSE(run.Says(builder::kGenerateLevel1));
    }
    if (c.coarsened) {
      ExpectLevel(dir, 3, 4, 9);
      ExpectLevel(dir, 5, 1, 9);
      EXPECT_NE(ReadBytes(dir + "/texture/farTiles.pal"), palBefore);
    } else {
      EXPECT_FALSE(Exists(dir + "/terrain/theater.l3"));
      EXPECT_FALSE(Exists(dir + "/texture/farTiles.raw"));
      EXPECT_EQ(ReadBytes(dir + "/texture/farTiles.pal"), palBefore);
    }
  }
}

TEST_F(Lodforge, CtrlCDuringAPassShowsFailedAndEndsTheRun) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::StopSignals);
  const std::string dir = MakeFixture(temp / "theater", 32);
  bool sent = false;
  ProgramRun run = RunLodforge(
      {"/auto", dir}, prefix,
      [&](const std::string& line, testing_support::ProcessId pid) {
        if (!sent && line == builder::kGenerateLevel0) sent = SendStop(pid, SIGINT);
      },
      {{"THEATER_THREADS", "1"}});
  ASSERT_TRUE(sent) << run.err;
  // The Ctrl-C was Cancel: the build stops and "Failed..." shows; then the run ends
  // saying what it kept (lodforge_stop_e2e_test.cpp has the files' side of it).
  EXPECT_EQ(run.exitCode, 130) << run.err;
  ExpectInOrder(run.err, {std::string("\n") + std::string(kFailedText) + "\n",
                          platform::FormatText(kConsoleCancelledLine, {dir}) + "\n"});
  EXPECT_FALSE(run.Says(builder::kGenerateLevel5)) << run.err;
  EXPECT_FALSE(run.Says(std::string(builder::kGenerateLevel0) + " 100%")) << run.err;
}

TEST_F(Lodforge, CommandLineDecidesTheDirectoryAndTheStart) {
  const std::string dir = MakeFixture(temp / "theater", 2);
  const auto before = TheaterFiles(dir);
  // Without "auto" nobody presses Create on the console: its usage on stderr, exit code 2,
  // no dialog and every file as it was. "auto" without a prefix is the theater directory.
  const std::string refused = std::string(kConsoleNeedsAuto) + "\n" + std::string(kUsage);
  for (const std::vector<std::string>& args : {std::vector<std::string>{dir}, std::vector<std::string>{"auto"},
                                               std::vector<std::string>{"/l3only", dir}, std::vector<std::string>{}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    ProgramRun idle = RunLodforge(args, prefix);
    EXPECT_EQ(idle.exitCode, 2);
    EXPECT_EQ(idle.err, refused);
    EXPECT_EQ(idle.out, "");
    EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
  }

  // The program's own options print and end without touching anything.
  ProgramRun help = RunLodforge({"/?", "/auto", dir}, prefix);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out, kUsage);
  ProgramRun version = RunLodforge({"-Version"}, prefix);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string(kFileVersion) + "\n");
  EXPECT_FALSE(Exists(dir + "/terrain/theater.l1"));

  // Letter case does not matter.
  ProgramRun build = RunLodforge({"/AUTO", dir}, prefix);
  EXPECT_EQ(build.exitCode, 0) << build.err;
  ExpectLevel(dir, 1, 4, 9);
}

TEST_F(Lodforge, WithoutADirectoryTheRegistryValueIsBuilt) {
  const std::string dir = MakeFixture(temp / "drive/Games/Korea", 2);
  const std::string theaterDir = OnDrive("Games\\Korea");
  ProgramRun none = RunLodforge({"/auto"}, prefix);
  EXPECT_EQ(none.exitCode, 0);
  EXPECT_TRUE(none.Says(kConsoleNoDirectory)) << none.err;
  if (testing_support::kWindows) {
    EXPECT_FALSE(none.Says("no value")) << none.err;
  } else {
    EXPECT_TRUE(none.Says(MissingValueNote())) << none.err;
  }
  EXPECT_FALSE(none.Says(kCheckFilesTitle));

  SetTheaterDir(theaterDir);
  // Without a terminal the chooser acts as cancelled, which keeps the registry's folder.
  ProgramRun run = RunLodforge({"/auto"}, prefix);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.Says(platform::FormatText(kConsoleDirectoryLine, {Opened("Games/Korea")}))) << run.err;
  ExpectLevel(dir, 1, 4, 9);
  ExpectLevel(dir, 3, 1, 9);

  // A directory on the command line wins over the registry.
  const std::string other = MakeFixture(temp / "other", 2);
  ProgramRun given = RunLodforge({"/auto", "/l01only", other}, prefix);
  EXPECT_EQ(given.exitCode, 0) << given.err;
  EXPECT_FALSE(given.Says("system.reg")) << given.err;
  EXPECT_FALSE(given.Says(theaterDir)) << given.err;
  ExpectLevel(other, 1, 4, 9);
}

TEST_F(Lodforge, TheRegistrysDirectoryIsFoundAsWineFindsItWhateverItsCase) {
  const std::string dir = MakeFixture(temp / "drive/sim/terrdata/korea", 2);
  SetTheaterDir(OnDrive("Sim\\terrdata\\Korea"));
  ProgramRun run = RunLodforge({"/auto"}, prefix);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // Windows opens the name as the registry spells it; Linux finds the folder's own.
  EXPECT_TRUE(run.Says(platform::FormatText(
      kConsoleDirectoryLine, {testing_support::kWindows ? Opened("Sim/terrdata/Korea") : Opened("sim/terrdata/korea")})))
      << run.err;
  ExpectLevel(dir, 1, 4, 9);

  // Two folders that differ only in case: the first in byte order, and the console says so.
  // Windows names a folder once whatever its case, so only Linux has the two.
  if (testing_support::kWindows) return;
  MakeFixture(temp / "drive/sim/terrdata/KOREA", 2);
  ProgramRun both = RunLodforge({"/auto", "/l01only"}, prefix);
  EXPECT_EQ(both.exitCode, 0) << both.err;
  const std::string terrdata = Opened("sim/terrdata");
  EXPECT_TRUE(both.Says(terrdata + "/Korea: both KOREA and korea exist; using KOREA")) << both.err;
  EXPECT_TRUE(both.Says(platform::FormatText(kConsoleDirectoryLine, {terrdata + "/KOREA"}))) << both.err;
}

// What is said of the registry's folder comes before the chooser asks, so the user reads it
// before choosing; a folder typed at the prompt then gets built. Both notes are Linux's: a
// registry file that lacks the value, two folders that differ only in case.
TEST_F(Lodforge, TheRegistrysNotesComeBeforeTheFolderChooser) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::Terminals);
  fs::create_directories(temp / "drive/Sim/KOREA");
  fs::create_directories(temp / "drive/Sim/korea");
  const std::string theaterDir = OnDrive("Sim\\Korea");
  const std::string sim = Opened("Sim");
  const struct {
    const char* what;
    bool withValue;
    std::string note;
  } cases[] = {
      {"no value", false, MissingValueNote()},
      {"two case variants", true, sim + "/Korea: both KOREA and korea exist; using KOREA"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    registry.reset();
    fs::remove(prefix + "/system.reg");
    if (c.withValue) SetTheaterDir(theaterDir);
    const std::string dir = MakeFixture(temp / ("typed" + std::to_string(n++)), 2);
    ProgramRun run = RunLodforge({"/auto", "/l01only"}, prefix, nullptr, {}, dir + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    ExpectInOrder(run.err, {c.note, kChooserTitle, platform::FormatText(kConsoleDirectoryLine, {dir})});
    EXPECT_EQ(run.err.find(c.note, run.err.find(c.note) + 1), std::string::npos) << "said twice\n" << run.err;
    ExpectLevel(dir, 1, 4, 9);
  }
}

TEST_F(Lodforge, OnATerminalTheUserPressesCreateOrChoosesTheFolder) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::Terminals);
  struct TerminalCase {
    const char* what;
    std::vector<std::string> args;  // "DIR" stands for the theater
    std::string typed;              // "DIR" likewise
    bool breakLevel1;               // a directory where level 1 is to go
    bool built;
    std::string_view says;
    int exitCode = 0;
  };
  const TerminalCase cases[] = {
      // Without /auto the console refuses, a terminal or not: Enter presses nothing.
      {"Enter without /auto", {"DIR"}, "\n", false, false, kConsoleNeedsAuto, 2},
      {"end of input without /auto", {"DIR"}, "\x04", false, false, kConsoleNeedsAuto, 2},
      {"the chooser asks for the folder", {"/auto"}, "DIR\n", false, true, kChooserTitle},
      // No folder chosen: the dialog waits for Create, and end of input is Cancel.
      {"the prompt when no folder was chosen", {"/auto"}, "\n\x04", false, false, kConsoleCreatePrompt},
      // A failed build stays on screen until the user closes it, which is a Cancel.
      {"a failed build waits to be closed", {"/auto", "DIR"}, "\n", true, false, kConsoleFailedHint},
  };
  int n = 0;
  for (const TerminalCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), 2);
    if (c.breakLevel1) fs::create_directories(dir + "/terrain/theater.l1");
    auto fill = [&](std::string text) {
      if (auto at = text.find("DIR"); at != std::string::npos) text.replace(at, 3, dir);
      return text;
    };
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(fill(a));
    ProgramRun run = RunLodforge(args, prefix, nullptr, {}, fill(c.typed));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_TRUE(run.Says(c.says)) << run.err;
    EXPECT_EQ(Exists(dir + "/terrain/theater.l5"), c.built) << run.err;
  }
}

}  // namespace
}  // namespace lodforge
