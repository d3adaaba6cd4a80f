/*
 * Builds small generated theaters in temporary directories, runs GenerateLevels on them and checks
 * what it leaves behind: files, message boxes, progress events, the quit request and the texture
 * report. Theater bundles one such directory with the archive, catalogue, services and settings a
 * run needs; a test adjusts these first, then calls Generate and reads the results back through
 * the same object. ReferenceGenerate makes the same outputs by a plain sequential route, to be
 * compared byte for byte. Tests about failures and cancels compare a map of the directory's files
 * taken before the run with one taken after it. Two scope guards change process-wide state, the
 * thread variable and the file-size limit, and put it back when they end.
 */
#include "builder/generate_levels.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "builder/build_texts.h"
#include "builder/builder_test_support.h"
#include "builder/coarsen_block.h"
#include "builder/normal_pass.h"
#include "builder/refine_block.h"
#include "platform/path_text.h"
#include "terrain/byte_order.h"
#include "terrain/level_reader.h"
#include "tools/fixture_textures.h"
#include "tools/theater_fixture.h"

#ifdef _WIN32
// Windows has no setenv: _putenv_s sets a variable, and removes it when given "".
static int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
static int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
#endif

namespace builder {

namespace fs = std::filesystem;
using terrain::PostLayout;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

// A generated theater with its texture set loaded the way the file checks load it.
struct Theater {
  // Declared first and therefore destroyed last: the archive, which Load opens on a file below
  // this directory, is gone before the directory object is.
  TempDir dir;
  TextureArchive archive;
  TextureCatalogue catalogue;
  builder_test::Services s;
  BuildSettings settings;
  TextureReport report;

  // Two theaters made with the same blocks, layout and seed are expected to start from identical
  // files; several tests build a second one as their yardstick. A layout other than 7 selects
  // PostLayout::Nine. Failures are reported with EXPECT because gtest's ASSERT macros return from
  // the function, which a constructor does not allow.
  explicit Theater(int blocks, int layout = 7, std::uint32_t seed = 3) {
    fixtures::MakeTheaterOptions options;
    options.dir = dir.Path().string();
    options.blocks = blocks;
    options.layout = layout;
    options.seed = seed;
    std::string error;
    EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
    settings.theaterDir = dir.Path().string();
    settings.layout = layout == 7 ? PostLayout::Seven : PostLayout::Nine;
    Load();
  }
  // Reads the texture files as they are on disk now. A test that alters texture.zip or texture.bin
  // after construction has to call this again, or the run would still use the earlier catalogue
  // and archive.
  void Load() {
    TextureSet set;
    EXPECT_TRUE(archive.OpenArchive(dir / "texture/texture.zip"));
    EXPECT_TRUE(ReadTextureSet(dir / "texture/texture.bin", set));
    catalogue.RebuildCatalogue(set);
  }
  // Passes the member report to the driver, so a test can inspect `report` after the call.
  int Generate() { return GenerateLevels(settings, catalogue, archive, s.services, &report); }
  std::string Path(const std::string& relative) const { return dir / relative; }
  /// `relative` below the theater as the messages name it: joined with this system's separator.
  std::string Shown(const std::string& relative) const { return platform::JoinPathAlways(dir.Path().string(), relative); }
  bool Exists(const std::string& relative) const { return fs::exists(dir / relative); }
  std::map<std::string, std::vector<std::uint8_t>> Files() const { return builder_test::FilesBelow(dir.Path()); }
};

// The passes one after another, block by block and post by post, through the same pieces
// the driver is built from: what the driver's parallel, fused passes must reproduce.
void ReferenceGenerate(Theater& t) {
  // The function returns void because the ASSERT macros below leave it with a bare return; a
  // caller sees a failure through gtest, not through a result.
  const PostLayout layout = t.settings.layout;
  const std::string dir = t.settings.theaterDir;
  auto levelPath = [&](int level) { return dir + "/terrain/theater.l" + std::to_string(level); };
  terrain::LevelReader level2;
  ASSERT_TRUE(level2.Open(levelPath(2), platform::MapMode::ReadOnly));
  level2.SetLayout(layout);
  const int b = level2.BlocksPerSide();
  // Reopens a level that has just been written and computes its normals in place, so the writer
  // must be closed before this is called. With n == 0 the level has no blocks and is skipped, as
  // for level 3 of a 1-block theater. An ASSERT in here leaves the lambda, not ReferenceGenerate.
  auto normals = [&](int level, int n) {
    if (n == 0) return;
    terrain::LevelReader written;
    ASSERT_TRUE(written.Open(levelPath(level), platform::MapMode::ReadWrite));
    written.SetLayout(layout);
    SequentialNormalPass(written, nullptr);
  };
  // Both refined levels are made directly from level 2, with f the number of blocks per side that
  // one level 2 block becomes: 12 blocks give 24 for level 1 and 48 for level 0.
  for (auto [level, f] : {std::pair{1, 2}, std::pair{0, 4}}) {
    if (t.settings.level3Only) break;
    terrain::LevelWriter writer;
    ASSERT_TRUE(writer.Open(levelPath(level)));
    // PutBlock is given no coordinates, so the order of the calls matters: rows from 0 upward, and
    // bx rising within a row.
    for (int by = 0; by < f * b; ++by)
      for (int bx = 0; bx < f * b; ++bx) {
        // A fresh zeroed image for each block keeps anything left by the previous block out of the
        // bytes written.
        terrain::BlockImage image{};
        ASSERT_TRUE(RefineBlock(bx, by, f, level2, image));
        ASSERT_TRUE(writer.PutBlock(image, layout));
      }
    ASSERT_TRUE(writer.Close());
    normals(level, f * b);
  }
  if (t.settings.levels01Only) return;
  ThumbnailSource thumbnails(t.catalogue, t.archive, t.s.services);
  // One writer serves levels 3, 4 and 5, so the tile count runs on from level to level. It is
  // created before the first coarse block and closed after the last level, ahead of the count
  // being read for the palette.
  FarTileWriter farTiles(thumbnails, t.settings.layout);
  ASSERT_TRUE(farTiles.Create(dir + "/texture/farTiles.raw"));
  // The division drops blocks that do not fill a coarse one: 12 blocks per side give 6, 3 and 1,
  // and a 1-block theater gives 0 for all three levels, whose files are then opened and closed
  // without a block.
  for (auto [level, f] : {std::pair{3, 2}, std::pair{4, 4}, std::pair{5, 8}}) {
    terrain::LevelWriter writer;
    ASSERT_TRUE(writer.Open(levelPath(level)));
    for (int by = 0; by < b / f; ++by)
      for (int bx = 0; bx < b / f; ++bx) {
        terrain::BlockImage image{};
        ASSERT_TRUE(CoarsenBlock(bx, by, f, level2, image, farTiles, t.s.services));
        ASSERT_TRUE(writer.PutBlock(image, layout));
      }
    ASSERT_TRUE(writer.Close());
    normals(level, b / f);
  }
  ASSERT_TRUE(farTiles.Close());
  // Mode "r+b" opens an existing file without truncating it and fails when there is none, so a
  // missing palette stays missing and the colours before byte 1024 are kept.
  std::FILE* pal = std::fopen((dir + "/texture/farTiles.pal").c_str(), "r+b");
  if (pal == nullptr) return;
  // Eight bytes go in at offset 1024: the count as a little-endian 32-bit number, then four zero
  // bytes.
  std::uint8_t bytes[8] = {};
  terrain::WriteU32LE(bytes, farTiles.Count());
  std::fseek(pal, 1024, SEEK_SET);
  std::fwrite(bytes, 1, 8, pal);
  std::fclose(pal);
}

// THEATER_THREADS for one scope.
class ThreadsFromEnvironment {
 public:
  // A null value removes the variable, which leaves the run without a limit on its threads. The
  // old value is copied into a string first, since the pointer from getenv may not survive a
  // change to the environment.
  explicit ThreadsFromEnvironment(const char* value) {
    if (const char* old = std::getenv("THEATER_THREADS")) old_ = old;
    if (value) ::setenv("THEATER_THREADS", value, 1);
    else ::unsetenv("THEATER_THREADS");
  }
  ~ThreadsFromEnvironment() {
    if (old_) ::setenv("THEATER_THREADS", old_->c_str(), 1);
    else ::unsetenv("THEATER_THREADS");
  }

 private:
  // Empty when the variable was not set at all, in which case the destructor removes it again
  // instead of setting it.
  std::optional<std::string> old_;
};

// Reads the far-tile count stored at byte 1024 and also checks the four zero bytes after it, so
// the palette has to be at least 1024 + 8 = 1032 bytes long.
std::uint32_t FarTileCountInPalette(const Theater& t) {
  auto pal = ReadBytes(t.Path("texture/farTiles.pal"));
  EXPECT_GE(pal.size(), 1032u);
  EXPECT_EQ(terrain::ReadU32LE(pal.data() + 1028), 0u);
  return terrain::ReadU32LE(pal.data() + 1024);
}

}  // namespace

// The driver and the reference each get their own theater from the same seed, so any difference in
// the files afterwards comes from the passes. The 1-block case also covers coarse levels without
// blocks.
TEST(GenerateLevels, MatchesThePassesRunOneAfterAnother) {
  struct Case {
    int blocks, layout;
    std::size_t bandBytes, patchBlocks;
  };
  // Small bands cross band borders inside every level; a patch limit of 0 makes every
  // level with shared blocks recompute its normals from the file.
  for (const Case& c : {Case{16, 7, 8u << 20, 65536}, Case{16, 9, 1, 65536}, Case{12, 7, 1, 0},
                        Case{4, 9, 8u << 20, 65536}, Case{1, 7, 1, 65536}}) {
    Theater fast(c.blocks, c.layout), reference(c.blocks, c.layout);
    fast.settings.tuning.bandBytes = c.bandBytes;
    fast.settings.tuning.normalPatchBlocks = c.patchBlocks;
    ASSERT_EQ(fast.Generate(), 1) << c.blocks;
    ReferenceGenerate(reference);
    auto files = fast.Files();
    // Equal file counts catch an output that one side has in excess. In the loop below,
    // files[name] yields an empty vector for a name the driver did not write, which then fails
    // against a reference file with content.
    ASSERT_EQ(files.size(), reference.Files().size()) << c.blocks;
    for (const auto& [name, bytes] : reference.Files()) EXPECT_TRUE(files[name] == bytes) << c.blocks << " " << name;
    EXPECT_TRUE(fast.s.messages.shown.empty());
  }
}

TEST(GenerateLevels, WritesEveryLevelAtItsSizeWithSharedBlocksAndTheFarTileCount) {
  Theater t(12, 7);
  ASSERT_EQ(t.Generate(), 1);
  struct Level {
    int level, blocks;
  };
  for (const Level& l : {Level{1, 24}, Level{0, 48}, Level{3, 6}, Level{4, 3}, Level{5, 1}}) {
    const std::string path = t.Path("terrain/theater.l" + std::to_string(l.level));
    // An offset file holds four bytes per block, shared or not: level 0 with 48 blocks per side
    // has 2304 entries, 9216 bytes.
    EXPECT_EQ(ReadBytes(terrain::OffsetPathFor(path)).size(), 4u * static_cast<std::size_t>(l.blocks * l.blocks));
    const std::size_t stored = ReadBytes(path).size();
    // The level file itself holds whole blocks of 1792 bytes in this layout, but fewer than the
    // grid has where several offsets point at the same stored block. For level 1 the size must
    // stay below 1792 * 576 = 1032192.
    EXPECT_EQ(stored % 1792, 0u) << l.level;
    terrain::LevelReader reader;
    ASSERT_TRUE(reader.Open(path, platform::MapMode::ReadOnly));
    EXPECT_EQ(reader.BlocksPerSide(), l.blocks);
    EXPECT_FALSE(reader.FirstBadBlock());
    if (l.level <= 1) {
      EXPECT_LT(stored, 1792u * static_cast<std::size_t>(l.blocks * l.blocks)) << "sea shares blocks";
    }
  }
  const std::uint32_t count = FarTileCountInPalette(t);
  EXPECT_GT(count, 0u);
  // Each counted far tile takes 1024 bytes, which ties the palette's count to the size of
  // farTiles.raw.
  EXPECT_EQ(ReadBytes(t.Path("texture/farTiles.raw")).size(), count * 1024u);
  // The palette and the bytes after the count are left alone.
  auto pal = ReadBytes(t.Path("texture/farTiles.pal"));
  // Generate has already replaced the palette of `t`, so a second theater that is never built
  // supplies the bytes it had before.
  Theater untouched(12, 7);
  auto before = ReadBytes(untouched.Path("texture/farTiles.pal"));
  ASSERT_EQ(pal.size(), before.size());
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 1024, pal.begin()));
  EXPECT_TRUE(std::equal(before.begin() + 1032, before.end(), pal.begin() + 1032));
}

TEST(GenerateLevels, GivesTheSameBytesWithOneThreadAndWithMany) {
  for (int layout : {7, 9}) {
    std::map<std::string, std::vector<std::uint8_t>> results[3];
    const char* threads[] = {"1", "3", nullptr};
    for (int run = 0; run < 3; ++run) {
      // Must come before Generate, which is when the limit has to be in the environment. The null
      // entry runs with the variable removed.
      ThreadsFromEnvironment limit(threads[run]);
      Theater t(32, layout, 11);
      // In the 7 layout a level 0 row of 128 blocks of 1792 bytes is already 229376 bytes, more
      // than this band storage, so the comparison between thread counts is not made on a level
      // that fits in one band.
      t.settings.tuning.bandBytes = 64 * 1024;
      ASSERT_EQ(t.Generate(), 1);
      results[run] = t.Files();
    }
    EXPECT_TRUE(results[0] == results[1]) << layout;
    EXPECT_TRUE(results[0] == results[2]) << layout;
  }
}

TEST(GenerateLevels, ProgressNamesEveryPassWithItsRange) {
  Theater t(8, 7);
  ASSERT_EQ(t.Generate(), 1);
  // Collapse the events into "begin" lines with the steps that followed each.
  std::vector<std::string> passes;
  // Steps are counted per pass and the text events over the whole run.
  int steps = 0, farTileTexts = 0;
  std::string lastFarTileText;
  for (const std::string& e : t.s.progress.events) {
    if (e.rfind("begin ", 0) == 0) {
      // A pass gets its step count when the next one begins, which is why the last pass is
      // completed separately after the loop.
      if (!passes.empty()) passes.back() += " steps " + std::to_string(steps);
      passes.push_back(e);
      steps = 0;
    } else if (e == "step") {
      ++steps;
    } else if (e.rfind("text second fbm: ", 0) == 0) {
      ++farTileTexts;
      lastFarTileText = e;
    }
  }
  passes.back() += " steps " + std::to_string(steps);
  // Refined levels step once per row of blocks, 8 * 2 = 16 for level 1 and 8 * 4 = 32 for level 0.
  // Level 4 has two rows, and its two passes differ: a range of 4 for making it and of 2 for its
  // normals. In each line the steps taken must equal the range announced.
  EXPECT_EQ(passes, (std::vector<std::string>{
                        "begin Generate Level 1 Terrain... 16 steps 16",
                        "begin Compute Normals for Level 1 Terrain... 16 steps 16",
                        "begin Generate Level 0 Terrain... 32 steps 32",
                        "begin Compute Normals for Level 0 Terrain... 32 steps 32",
                        "begin Generate Level 3 Terrain... 4 steps 4",
                        "begin Compute Normals for Level 3 Terrain... 4 steps 4",
                        "begin Generate Level 4 Terrain... 4 steps 4",
                        "begin Compute Normals for Level 4 Terrain... 2 steps 2",
                        "begin Generate Level 5 Terrain... 1 steps 1",
                        "begin Compute Normals for Level 5 Terrain... 1 steps 1",
                    }));
  EXPECT_EQ(farTileTexts, 16 + 4 + 1);  // one after every coarse block
  // The text shows a running total, so the last one has to agree with the count in the palette.
  EXPECT_EQ(lastFarTileText, "text second fbm: " + std::to_string(FarTileCountInPalette(t)));
  EXPECT_EQ(t.s.services.FarTileCount(), FarTileCountInPalette(t));
  // The number of textures loaded must match the number of times the counter text was shown.
  EXPECT_EQ(t.s.services.TexturesLoaded(), static_cast<int>(std::count_if(
      t.s.progress.events.begin(), t.s.progress.events.end(), [](const std::string& e) { return e.rfind("text counter Textures: ", 0) == 0; })));
}

TEST(GenerateLevels, RestrictingOptionsSkipTheirLevels) {
  struct Case {
    bool level3Only, levels01Only;
    std::vector<int> made;
    bool farTiles;
  };
  // With both options set no level is left to make, and the run still counts as completed: it
  // returns 1 and changes neither the palette nor the earlier level 1.
  for (const Case& c : {Case{true, false, {3, 4, 5}, true}, Case{false, true, {1, 0}, false},
                        Case{true, true, {}, false}}) {
    Theater t(8, 7);
    WriteBytes(t.Path("terrain/theater.l1"), {1, 2, 3});  // an earlier level 1
    const auto palBefore = ReadBytes(t.Path("texture/farTiles.pal"));
    t.settings.level3Only = c.level3Only;
    t.settings.levels01Only = c.levels01Only;
    ASSERT_EQ(t.Generate(), 1);
    for (int level : {0, 1, 3, 4, 5}) {
      const bool made = std::find(c.made.begin(), c.made.end(), level) != c.made.end();
      // The offset file tells whether a level was made; theater.l1 cannot, because the test itself
      // has just written one in each case.
      EXPECT_EQ(t.Exists("terrain/theater.o" + std::to_string(level)), made) << level;
    }
    if (c.level3Only) {
      EXPECT_EQ(ReadBytes(t.Path("terrain/theater.l1")), (std::vector<std::uint8_t>{1, 2, 3}));
    }
    EXPECT_EQ(t.Exists("texture/farTiles.raw"), c.farTiles);
    // The palette must change exactly in the cases that build far tiles, since its count is the
    // one thing patched there.
    EXPECT_EQ(ReadBytes(t.Path("texture/farTiles.pal")) != palBefore, c.farTiles);
  }
}

TEST(GenerateLevels, ACancelAtAnyStepLeavesEveryFileAsItWas) {
  // An 8-block build steps 16 + 16 times for level 1, 32 + 32 for level 0, then 4 + 4,
  // 4 + 2 and 1 + 1 for levels 3 to 5: 112 steps, the last one that of level 5's normals.
  const int lastStep = 112;
  for (bool rebuild : {false, true}) {
    // Counted over the whole run, step 37 falls in the making of level 0, step 107 in that of
    // level 4 (104 steps come before it), step 111 makes level 5 and step 112 ends its normals. A
    // cancel at 112 finds the work done, yet must still return 0 and rename nothing.
    for (int cancelAt : {1, 16 + 16 + 5, 16 + 16 + 32 + 32 + 4 + 4 + 3, lastStep - 1, lastStep}) {
      SCOPED_TRACE((rebuild ? "rebuild, cancel at step " : "first build, cancel at step ") + std::to_string(cancelAt));
      Theater t(8, 7);
      // Earlier outputs that a build would not make again, so any file it replaced shows.
      if (rebuild)
        for (const char* name : {"terrain/theater.l1", "terrain/theater.o0", "terrain/theater.l3", "terrain/theater.o5",
                                 "texture/farTiles.raw"})
          WriteBytes(t.Path(name), {'o', 'l', 'd'});
      const auto before = t.Files();
      std::size_t eventsAtCancel = 0;
      // The hook runs inside the build at each step. It notes how many events had been recorded at
      // the cancel, so that the check below can look at the later ones alone; a count left at 0
      // would mean the cancel never happened.
      t.s.progress.onStep = [&](platform::RecordingProgress& p) {
        if (p.steps != cancelAt) return;
        p.cancel = true;
        eventsAtCancel = p.events.size();
      };
      EXPECT_EQ(t.Generate(), 0);
      EXPECT_FALSE(t.s.services.QuitRequested());
      EXPECT_TRUE(t.s.messages.shown.empty());
      EXPECT_TRUE(t.Files() == before);  // also: no temporary is left
      // The build stops in the level it is making: no other level is begun.
      ASSERT_GT(eventsAtCancel, 0u);
      // The prefix matches the making of a level but not "begin Compute Normals", so this does not
      // rule out a normals pass beginning after the cancel.
      EXPECT_EQ(std::count_if(t.s.progress.events.begin() + static_cast<std::ptrdiff_t>(eventsAtCancel),
                              t.s.progress.events.end(),
                              [](const std::string& e) { return e.rfind("begin Generate", 0) == 0; }),
                0);
    }
  }
  // A cancel already set before the call must also end the run with 0 and leave the files alone.
  Theater early(2, 7);
  early.s.progress.cancel = true;
  const auto before = early.Files();
  EXPECT_EQ(early.Generate(), 0);
  EXPECT_TRUE(early.Files() == before);
}

TEST(GenerateLevels, AnUnreadableLevel2EndsTheProgramWithItsReport) {
  struct Case {
    const char* what;
    std::function<void(Theater&)> damage;
    const char* firstMessage;
  };
  const std::vector<Case> cases = {
      {"missing", [](Theater& t) { fs::remove(t.Path("terrain/theater.l2")); }, "Can't open file"},
      {"empty", [](Theater& t) { WriteBytes(t.Path("terrain/theater.l2"), {}); }, "Can't open file"},
      {"offset file of a bad size",
       [](Theater& t) { WriteBytes(t.Path("terrain/theater.o2"), std::vector<std::uint8_t>(4 * 15, 0)); },
       "Can't open file"},
      {"offset pointing past the file",
       [](Theater& t) {
         auto offsets = ReadBytes(t.Path("terrain/theater.o2"));
         // Gives block 5 an offset equal to the file's length, the first position that is no
         // longer inside it, so the block would start right at the end.
         terrain::WriteU32LE(offsets.data() + 4 * 5, static_cast<std::uint32_t>(ReadBytes(t.Path("terrain/theater.l2")).size()));
         WriteBytes(t.Path("terrain/theater.o2"), offsets);
       },
       "Block 5 of the level points outside its file"},
  };
  for (const Case& c : cases) {
    Theater t(4, 7);
    c.damage(t);
    EXPECT_EQ(t.Generate(), 0) << c.what;
    // Two boxes are expected in this order: the reason with the path, then the general one that
    // goes with the quit request and exit code 1.
    ASSERT_EQ(t.s.messages.shown.size(), 2u) << c.what;
    EXPECT_NE(t.s.messages.shown[0].text.find(c.firstMessage), std::string::npos) << c.what;
    // The text stops after "theater." so that it fits whichever of the two files, .l2 or .o2, the
    // message names.
    EXPECT_NE(t.s.messages.shown[0].text.find(t.Shown("terrain/theater.")), std::string::npos) << c.what;
    EXPECT_EQ(t.s.messages.shown[1].text, "Cant read L2 file");
    EXPECT_EQ(t.s.messages.shown[1].caption, "lodforge");
    EXPECT_TRUE(t.s.services.QuitRequested());
    EXPECT_EQ(t.s.services.QuitExitCode(), 1);
    EXPECT_FALSE(t.Exists("terrain/theater.o1")) << c.what;
  }
}

#ifndef _WIN32
// The file-size limit (ulimit -f) of this process for one scope, with SIGXFSZ ignored as
// the programs ignore it, so that a write past it fails with EFBIG.
class FileSizeLimitHere {
 public:
  // Ignoring SIGXFSZ comes before the limit is lowered, because the signal's default action ends
  // the process. Lowering the soft limit alone leaves the hard one in place, so an unprivileged
  // process can raise it again in the destructor.
  explicit FileSizeLimitHere(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = old_;
    lowered.rlim_cur = bytes;
    applied_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  // Undone in the reverse order: the limit is lifted before the old handler returns, so no write
  // meets the low limit with the signal active.
  ~FileSizeLimitHere() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  bool Applied() const { return applied_; }

 private:
  rlimit old_{};
  void (*oldHandler_)(int) = SIG_DFL;
  bool applied_ = false;
};
#endif

TEST(GenerateLevels, OutputThatCannotBeReplacedStopsTheRunBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    // With `link` null a directory is put at this path; otherwise a symbolic link to `link` is.
    const char* blocked;  // a directory, a link to a device or a link that leads nowhere
    const char* link;
    std::string message;  // its first lines, the path following
  };
  const std::string cantCreate = std::string(kCantCreateFile) + "\n";
  const std::vector<Case> cases = {
      {"a directory where level 0 goes", "terrain/theater.l0", nullptr, cantCreate + std::strerror(EISDIR)},
      {"a directory where an offset file goes", "terrain/theater.o3", nullptr, cantCreate + std::strerror(EISDIR)},
      {"a directory where the far tiles go", "texture/farTiles.raw", nullptr, cantCreate + std::strerror(EISDIR)},
#ifndef _WIN32
      // Windows has neither symbolic links a test may make nor /dev/full.
      {"a level file that is a device", "terrain/theater.l1", "/dev/full", cantCreate + "Not a plain file"},
      {"an offset file that is a device", "terrain/theater.o5", "/dev/full", cantCreate + "Not a plain file"},
      {"a palette that is a device", "texture/farTiles.pal", "/dev/full", cantCreate + "Not a plain file"},
      {"a level file linked to nothing", "terrain/theater.l4", "gone.l4", cantCreate + std::strerror(ENOENT)},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Theater t(8, 7);
    // Frees the name for the directory or link. Removing a path that does not exist, such as an
    // output not built yet, is no error for fs::remove.
    fs::remove(t.Path(c.blocked));
    if (c.link)
      fs::create_symlink(c.link, t.Path(c.blocked));
    else
      fs::create_directories(t.Path(c.blocked));
    const auto before = t.Files();
    EXPECT_EQ(t.Generate(), 0);
    ASSERT_EQ(t.s.messages.shown.size(), 1u);
    EXPECT_EQ(t.s.messages.shown[0].text, c.message + "\n" + t.Shown(c.blocked));
    EXPECT_FALSE(t.s.services.QuitRequested());
    EXPECT_TRUE(t.Files() == before);
    // No pass may have begun: the obstacle has to be found before the first level, even when it
    // sits on a file written late, such as the palette.
    EXPECT_FALSE(std::count_if(t.s.progress.events.begin(), t.s.progress.events.end(),
                               [](const std::string& e) { return e.rfind("begin ", 0) == 0; }));
#ifndef _WIN32
    // The device behind the link must still be a device, neither removed nor replaced by an
    // ordinary file.
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
#endif
  }
}

// A write that fails at any point of the build, the last file's included, leaves every
// file as it was; the box names the file as the theater names it, never its temporary.
// Windows has no file-size limit to make a write fail at a chosen byte.
#ifndef _WIN32
TEST(GenerateLevels, AWriteThatFailsLeavesEveryFileAsItWas) {
  struct Case {
    const char* what;
    int blocks;
    // The limit applies to each file by itself, so the first file to outgrow it is the one that
    // fails. Level 1 has 256 blocks and level 0 has 1024, which is how 1000000 bytes lets the
    // first pass and stops the second. A limit of 1030 falls inside the palette's last patched
    // bytes, 1024 to 1031.
    rlim_t limit;
    bool level3Only;
    const char* failing;
  };
  const Case cases[] = {
      {"the first block of level 1", 8, 0, false, "terrain/theater.l1"},
      {"inside level 0", 8, 1000000, false, "terrain/theater.l0"},
      // Level 3 of an 8-block theater is far smaller than its far tiles.
      {"inside the far tiles", 8, 500000, true, "texture/farTiles.raw"},
      // A 1-block theater has empty coarse levels and far tiles: only the palette is more.
      {"the palette's copy", 1, 1030, true, "texture/farTiles.pal"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Theater t(c.blocks, 9);
    t.settings.level3Only = c.level3Only;
    // Stands for an earlier build's level 3, so a run that replaced it before failing would show
    // in the comparison. It is written before the limit is in force.
    WriteBytes(t.Path("terrain/theater.l3"), {'o', 'l', 'd'});
    const auto before = t.Files();
    int result = -1;
    {
      // The inner scope ends before the checks, so the limit does not touch what the test itself
      // writes or reports.
      FileSizeLimitHere limit(c.limit);
      ASSERT_TRUE(limit.Applied());
      result = t.Generate();
    }
    EXPECT_EQ(result, 0);
    ASSERT_EQ(t.s.messages.shown.size(), 1u);
    EXPECT_EQ(t.s.messages.shown[0].text,
              std::string(kCantWriteFile) + "\n" + std::strerror(EFBIG) + "\n" + t.Shown(c.failing));
    EXPECT_TRUE(t.Files() == before);
  }
}
#endif

// A missing palette does not fail the run and is not made. One that is too short is extended: 100
// bytes of 9 are kept, zeros fill up to byte 1024, and the eight count bytes bring it to 1032.
TEST(GenerateLevels, TheFarTileCountPatchNeverCreatesThePalette) {
  Theater missing(8, 7);
  fs::remove(missing.Path("texture/farTiles.pal"));
  EXPECT_EQ(missing.Generate(), 1);
  EXPECT_FALSE(missing.Exists("texture/farTiles.pal"));

  Theater shortPal(8, 7);
  WriteBytes(shortPal.Path("texture/farTiles.pal"), std::vector<std::uint8_t>(100, 9));
  EXPECT_EQ(shortPal.Generate(), 1);
  auto pal = ReadBytes(shortPal.Path("texture/farTiles.pal"));
  ASSERT_EQ(pal.size(), 1032u);
  EXPECT_EQ(pal[99], 9);
  EXPECT_EQ(pal[100], 0);
  EXPECT_EQ(terrain::ReadU32LE(pal.data() + 1024) * 1024u, ReadBytes(shortPal.Path("texture/farTiles.raw")).size());
}

// One block per side divided by 2, 4 and 8 gives 0, so levels 3 to 5 and the far tiles come out
// empty. That is a completed run with a count of 0 and no message.
TEST(GenerateLevels, SmallTheatersMakeEmptyCoarseLevels) {
  Theater t(1, 9);
  ASSERT_EQ(t.Generate(), 1);
  for (int level : {3, 4, 5}) {
    EXPECT_TRUE(ReadBytes(t.Path("terrain/theater.l" + std::to_string(level))).empty());
    EXPECT_TRUE(ReadBytes(t.Path("terrain/theater.o" + std::to_string(level))).empty());
  }
  EXPECT_EQ(FarTileCountInPalette(t), 0u);
  EXPECT_TRUE(ReadBytes(t.Path("texture/farTiles.raw")).empty());
  EXPECT_TRUE(t.s.messages.shown.empty());
}

namespace {

// The texture ids the posts of level 2 carry.
std::set<std::uint32_t> Level2TextureIds(const Theater& t) {
  std::set<std::uint32_t> ids;
  terrain::LevelReader reader;
  EXPECT_TRUE(reader.Open(t.Path("terrain/theater.l2"), platform::MapMode::ReadOnly));
  // Set before any post is read, because the reader needs the layout to interpret the stored
  // posts.
  reader.SetLayout(t.settings.layout);
  for (int y = 0; y < reader.PostsPerSide(); ++y)
    for (int x = 0; x < reader.PostsPerSide(); ++x) {
      terrain::TerrainPost post;
      EXPECT_TRUE(reader.ReadPost(x, y, post));
      ids.insert(post.textureId);
    }
  return ids;
}

}  // namespace

// Thumbnails the far tiles could not have and the palette's state are recorded, ids
// ascending; none of it changes a byte of the levels, and only the squares of the
// missing thumbnails in farTiles.raw.
TEST(GenerateLevels, RecordsTheThumbnailsItCouldNotHaveAndWhatItFoundOfThePalette) {
  // Returns the fixture tiles for which `drop` is false. It takes a plain function pointer, so the
  // predicates below must stay lambdas without captures.
  auto without = [](bool (*drop)(const fixtures::FixtureTile&)) {
    std::vector<fixtures::FixtureTile> kept;
    for (const fixtures::FixtureTile& tile : fixtures::FixtureTiles())
      if (!drop(tile)) kept.push_back(tile);
    return kept;
  };
  auto oddIds = [](const fixtures::FixtureTile& tile) { return tile.tileId % 2 == 1; };
  // The first two positions of every set stay, so the other tiles keep their ids.
  auto latePositions = [](const fixtures::FixtureTile& tile) { return tile.position >= 2; };
  const struct {
    const char* what;
    std::function<void(Theater&)> change;
    // A null predicate here or in `unknown` means that the matching list in the report must be
    // empty.
    bool (*unread)(const fixtures::FixtureTile&);   // tiles expected among the unread ids
    bool (*unknown)(const fixtures::FixtureTile&);  // tiles expected among the unknown ids
    PaletteFinding palette;
    // Size of the palette before the run, compared only in the cases that expect
    // PaletteFinding::Short.
    std::uint64_t paletteBytes;
    bool levels01Only;
  } cases[] = {
      {"all there", [](Theater&) {}, nullptr, nullptr, PaletteFinding::Patched, 0, false},
      {"thumbnails of odd ids missing",
       [&](Theater& t) {
         fs::remove(t.Path("texture/texture.zip"));
         ASSERT_TRUE(fixtures::WriteThumbnailZip(t.Path("texture/texture.zip"), without(oddIds), nullptr));
       },
       oddIds, nullptr, PaletteFinding::Patched, 0, false},
      {"texture.bin without the later tiles of each set",
       [&](Theater& t) { WriteBytes(t.Path("texture/texture.bin"), fixtures::EncodeTextureBin(without(latePositions))); },
       nullptr, latePositions, PaletteFinding::Patched, 0, false},
      {"no palette", [](Theater& t) { fs::remove(t.Path("texture/farTiles.pal")); }, nullptr, nullptr,
       PaletteFinding::Missing, 0, false},
      {"a short palette",
       [](Theater& t) { WriteBytes(t.Path("texture/farTiles.pal"), std::vector<std::uint8_t>(100, 9)); }, nullptr,
       nullptr, PaletteFinding::Short, 100, false},
      {"a palette of the colours only",
       [](Theater& t) { WriteBytes(t.Path("texture/farTiles.pal"), std::vector<std::uint8_t>(1024, 9)); }, nullptr,
       nullptr, PaletteFinding::Short, 1024, false},
      {"no far tiles built, no palette",
       [&](Theater& t) {
         // The odd thumbnails are missing here as well, yet no ids are expected: with the far-tile
         // passes skipped, neither the thumbnails nor the palette are needed.
         fs::remove(t.Path("texture/farTiles.pal"));
         fs::remove(t.Path("texture/texture.zip"));
         ASSERT_TRUE(fixtures::WriteThumbnailZip(t.Path("texture/texture.zip"), without(oddIds), nullptr));
       },
       nullptr, nullptr, PaletteFinding::NotNeeded, 0, true},
  };
  // An undamaged build with the same size, layout and seed as the cases gives the bytes to compare
  // with and the ids that level 2 really uses.
  Theater whole(8, 9);
  ASSERT_EQ(whole.Generate(), 1);
  const auto built = whole.Files();
  const std::set<std::uint32_t> used = Level2TextureIds(whole);
  auto expectedIds = [&](bool (*pick)(const fixtures::FixtureTile&)) {
    std::vector<std::uint32_t> ids;
    if (pick == nullptr) return ids;
    // A dropped tile that no post refers to is never asked for, so it must not be expected in the
    // report. The ids are sorted because the report lists them ascending.
    for (const fixtures::FixtureTile& tile : fixtures::FixtureTiles())
      if (pick(tile) && used.count(tile.tileId) != 0) ids.push_back(tile.tileId);
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Theater t(8, 9);
    // The order is close, change, load: the archive lets go of texture.zip, the case alters the
    // files, and Load opens them as they are now.
    t.archive.Close();  // Windows removes or replaces no file held open
    c.change(t);
    t.Load();
    t.settings.levels01Only = c.levels01Only;
    ASSERT_EQ(t.Generate(), 1);
    EXPECT_EQ(t.report.unreadThumbnails, expectedIds(c.unread));
    EXPECT_EQ(t.report.unknownTextures, expectedIds(c.unknown));
    // Without this a case whose dropped tiles happened to be unused by level 2 would pass by
    // comparing empty lists.
    if (c.unread != nullptr || c.unknown != nullptr) {
      EXPECT_FALSE(t.report.unreadThumbnails.empty() && t.report.unknownTextures.empty()) << "the case tests nothing";
    }
    EXPECT_EQ(t.report.palette, c.palette);
    // This case builds no far tiles, so the checks below would look for files that do not exist.
    if (c.levels01Only) continue;
    EXPECT_EQ(t.report.palettePath, t.Shown("texture/farTiles.pal"));
    EXPECT_EQ(t.report.farTileCount * 1024u, ReadBytes(t.Path("texture/farTiles.raw")).size());
    if (c.palette == PaletteFinding::Short) {
      EXPECT_EQ(t.report.paletteBytes, c.paletteBytes);
      // The patched size is the 1024 bytes before the count plus the eight written there, whether
      // the palette had 100 bytes or 1024.
      EXPECT_EQ(t.report.patchedBytes, 1032u);
    }
    const auto files = t.Files();
    for (const auto& [name, bytes] : built) {
      if (name.find("terrain/") != std::string::npos) {
        EXPECT_TRUE(files.at(name) == bytes) << name;
      }
    }
    // Missing textures change the content of tiles but not their number, so the size must match in
    // each case, while the bytes must match exactly when no texture was missing.
    EXPECT_EQ(files.at("texture/farTiles.raw").size(), built.at("texture/farTiles.raw").size());
    EXPECT_EQ(files.at("texture/farTiles.raw") == built.at("texture/farTiles.raw"), c.unread == nullptr && c.unknown == nullptr);
  }
}

}  // namespace builder
