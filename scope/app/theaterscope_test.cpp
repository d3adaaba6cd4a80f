// End-to-end runs of the theaterscope binary on generated theaters: what info reports,
// what check finds on sound and damaged theaters, refused command lines, and that no run
// changes a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "builder/texture_set.h"
#include "platform/path_text.h"
#include "platform/testing/console_text.h"
#include "platform/testing/line_width.h"
#include "platform/testing/program_run.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "scope/app/app_texts.h"
#include "scope/app/usage_text.h"
#include "terrain/byte_order.h"
#include "terrain/level_reader.h"
#include "terrain/testing/file_states.h"
#include "tools/theater_fixture.h"

namespace {

namespace fs = std::filesystem;
using testing_support::FilesBelow;
using testing_support::ProgramRun;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

// The macro must expand to a string literal, since the compiler joins it to the path after it; the
// tests so run the programs of this build tree.
constexpr const char* kTheaterscope = THEATER_BINARY_DIR "/scope/app/theaterscope";
constexpr const char* kLodforge = THEATER_BINARY_DIR "/builder/app/lodforge";
constexpr const char* kMeshmend = THEATER_BINARY_DIR "/elevtool/app/meshmend";

// Runs one program to its end with an environment that needs no display: Qt draws offscreen, and
// Wine, where it is used, keeps its state in `prefix` instead of the user's own.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& prefix) {
  testing_support::ProgramStart start;
  start.program = program;
  start.args = args;
  start.env = {"WINEPREFIX=" + prefix, "THEATER_UI=console", "QT_QPA_PLATFORM=offscreen"};
  return testing_support::TextWritten(testing_support::StartProgram(start));
}

/// `relative` (with '/') below `dir`, as the programs join it.
std::string Below(const std::string& dir, std::string_view relative) { return platform::JoinPath(dir, relative); }

/// `text` in a JSON string's quotes (the temporary paths hold no quote or control byte).
std::string JsonEscaped(const std::string& text) {
  // Only the backslash is doubled, so C:\t becomes C:\\t, and a path with '/' alone comes back
  // unchanged.
  std::string escaped;
  for (char c : text) {
    if (c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

std::vector<std::string> Lines(const std::string& text) {
  // getline drops the line end, and a closing newline adds no empty last line. Empty text gives an
  // empty vector, so callers that take front() need output to be there.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so that "flags 1" is not found in a line "flags 10", as a plain substring
// search would.
bool HasLine(const std::string& text, const std::string& line) {
  for (const std::string& l : Lines(text))
    if (l == line) return true;
  return false;
}

// Rewrites one little-endian word in place and leaves the file's length and other bytes alone.
// `change` gets the old value, so a case can derive the new one from it or ignore it.
void PatchU32(const std::string& path, std::size_t offset, const std::function<std::uint32_t(std::uint32_t)>& change) {
  std::vector<std::uint8_t> bytes = ReadBytes(path);
  ASSERT_LE(offset + 4, bytes.size()) << path;
  // For example, the flags word of theater.map lies at 1052 + 8 * 6 = 1100, after six 8-byte
  // levelSizes pairs; clearing its lowest bit turns flags 1 into 0.
  terrain::WriteU32LE(bytes.data() + offset, change(terrain::ReadU32LE(bytes.data() + offset)));
  WriteBytes(path, bytes);
}

// Gives the post at (x, y), counted in posts over the whole level, another texture. It reads with
// the 9-byte layout, so the theater must have been made with that one.
void SetTextureId(const std::string& levelPath, int x, int y, std::uint32_t id) {
  terrain::LevelReader writable;
  ASSERT_TRUE(writable.Open(levelPath, platform::MapMode::ReadWrite));
  writable.SetLayout(terrain::PostLayout::Nine);
  terrain::TerrainPost post;
  // The post is read first because WritePost takes a whole post: elevation and normals must go
  // back as they were, or the check would find more than the texture id.
  ASSERT_TRUE(writable.ReadPost(x, y, post));
  post.textureId = id;
  ASSERT_TRUE(writable.WritePost(x, y, post));
}

// Each test gets its own temporary directory. Theaters are made below it, then theaterscope runs
// on them through Scope, which also holds it to changing nothing; the programs meant to write,
// lodforge and meshmend, go through RunProgram instead.
class Theaterscope : public testing::Test {
 protected:
  /// A make-theater theater of `blocks` level-2 blocks per side at `dir`.
  static void MakeTheater(const std::string& dir, int blocks = 8, int layout = 9, bool withTail = true) {
    fixtures::MakeTheaterOptions options;
    options.dir = dir;
    options.blocks = blocks;
    options.layout = layout;
    options.withTail = withTail;
    std::string error;
    // ASSERT_TRUE returns from this function only: the test is marked failed, but the caller goes
    // on.
    ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  }
  /// The same, with every level built by lodforge.
  void MakeBuiltTheater(const std::string& dir, int blocks = 8, int layout = 9) {
    MakeTheater(dir, blocks, layout);
    // make-theater writes level 2 alone; lodforge adds levels 0, 1, 3, 4 and 5 and the far tiles,
    // which check needs to call a theater clean.
    const ProgramRun built = RunProgram(kLodforge, {"/auto", dir}, prefix);
    ASSERT_EQ(built.exitCode, 0) << built.err;
  }
  /// theaterscope `args`, which must leave every file below `dir` as it was.
  ProgramRun Scope(const std::vector<std::string>& args, const std::string& dir) {
    // The state is taken before the start and compared after the end, so even a refused or failing
    // run is held to leaving the theater alone.
    const testing_support::FileStates before = FilesBelow(dir);
    ProgramRun run = RunProgram(kTheaterscope, args, prefix);
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value; the
    // caller still gets the run to look at.
    EXPECT_EQ(testing_support::Differences(before, FilesBelow(dir)), "") << "theaterscope changed a file";
    return run;
  }

  // Must stay declared before `prefix`, which is initialised from it. The Wine directory is a
  // sibling of the theaters, so what Wine writes there is not among the files Scope compares.
  TempDir temp;
  std::string prefix = temp / "wine";
};

TEST_F(Theaterscope, InfoReportsWhatMakeTheaterFixes) {
  struct Case {
    const char* name;
    int layout;
    bool withTail;
    std::vector<std::string> lines;
  };
  // With 8 blocks a side at level 2 and 16 posts a block, level 2 is 128/8. Each finer level
  // doubles both numbers, up to 512/32 at level 0, and each coarser one halves them, down to 16/1
  // at level 5.
  const Case cases[] = {
      {"9-byte layout with the tail", 9, true,
       {"feet 32", "extra1 0", "extra2 0", "meaSize 4", "levelCount 6", "nearTexturedLod 2", "farTexturedLod 4",
        "levelSizes 512/32 256/16 128/8 64/4 32/2 16/1", "tail 12 bytes", "flags 1", "origin 124.5 35.25",
        "post layout 9-byte", "level 0: absent", "level 5: absent", "far tiles none built",
        "texture set 64 tiles in 7 sets"}},
      {"no tail: the 7-byte layout and the default origin", 7, false,
       {"tail 0 bytes", "flags 0", "origin 123 33.84375", "post layout 7-byte", "far tiles none built"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The layout number in the name keeps the two theaters apart: theater9 and theater7.
    const std::string dir = temp / (std::string("theater") + std::to_string(c.layout));
    MakeTheater(dir, 8, c.layout, c.withTail);
    const ProgramRun run = Scope({"info", dir}, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Lines(run.out).front(), "theater " + dir);
    for (const std::string& line : c.lines) EXPECT_TRUE(HasLine(run.out, line)) << line << "\n" << run.out;
    // Level 2: 8 x 8 positions over fewer stored copies, and make-theater's normals are 256-step.
    bool levelTwo = false;
    // Without the flag the loop would pass when no line matches, so a missing level 2 would go
    // unseen.
    for (const std::string& line : Lines(run.out))
      if (line.starts_with("level 2: 8 blocks a side, 64 blocks, ")) {
        levelTwo = true;
        EXPECT_TRUE(line.ends_with("; tilt 256 steps")) << line;
        // Pins the lowest elevation at 0 and leaves the highest open, as well as the counts of
        // distinct and shared blocks that stand before it.
        EXPECT_NE(line.find(" shared; elevation 0 to "), std::string::npos) << line;
      }
    EXPECT_TRUE(levelTwo) << run.out;
  }
}

TEST_F(Theaterscope, InfoJsonIsOneObjectWithTheDocumentedKeys) {
  const std::string dir = temp / "theater";
  MakeTheater(dir);
  const ProgramRun run = Scope({"info", dir, "--json"}, dir);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // One line means the object is written without line breaks inside, which the searches for long
  // unbroken parts below also rely on.
  ASSERT_EQ(Lines(run.out).size(), 1u) << run.out;
  // The parts stop where a value depends on the generated ground, such as the number after
  // distinctBlocks. The far-tile fields are null because lodforge has not run on this theater.
  const std::string expectedParts[] = {
      "{\"theater\":\"" + JsonEscaped(dir) + "\",",
      "\"header\":{\"feet\":32,\"extra1\":0,\"extra2\":0,\"meaSize\":4,\"levelCount\":6,\"nearTexturedLod\":2,"
      "\"farTexturedLod\":4,\"levelSizes\":[[512,32],[256,16],[128,8],[64,4],[32,2],[16,1]],\"tailBytes\":12,"
      "\"flags\":1,\"originLongitude\":124.5,\"originLatitude\":35.25},\"postLayout\":9,",
      "\"levels\":[{\"level\":0,\"present\":false},{\"level\":1,\"present\":false},"
      "{\"level\":2,\"present\":true,\"blocksPerSide\":8,\"blocks\":64,\"distinctBlocks\":",
      "\"tiltSteps\":\"256\"},{\"level\":3,\"present\":false},",
      "],\"farTileCount\":null,\"farTilesRawTiles\":null,\"textureSets\":7,\"textureTiles\":64}",
  };
  for (const std::string& part : expectedParts) EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
  // The same theater gives the same bytes.
  EXPECT_EQ(Scope({"info", "--json", dir}, dir).out, run.out);
}

// Runs three theaters through check: one as lodforge leaves it, and two copies whose normals
// meshmend recalculated in its two modes. All are clean; they differ in whom the normals are
// credited to.
TEST_F(Theaterscope, CheckIsCleanOnLodforgesAndMeshmendsTheatersAndSaysWhoseNormals) {
  const std::string built = temp / "built";
  MakeBuiltTheater(built);
  ProgramRun run = Scope({"check", built}, built);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  EXPECT_TRUE(HasLine(run.out, built + ": clean")) << run.out;
  // Level 2 is the one lodforge builds the others from, so it still has the normals make-theater
  // wrote, which match no recalculation. That is reported, yet it is no finding.
  EXPECT_TRUE(HasLine(run.out, Below(built, "terrain/theater.l2") + ": normals are the author's own, no recalculation"))
      << run.out;
  // Only the start of the line is matched, so a second program named after lodforge, as in the
  // later-edition case below, does not fail it.
  for (int level : {0, 1, 3, 4, 5})
    EXPECT_NE(run.out.find(Below(built, "terrain/theater.l" + std::to_string(level)) +
                           ": normals are lodforge's recalculation"),
              std::string::npos)
        << run.out;
  const ProgramRun infoRun = Scope({"info", built}, built);
  EXPECT_EQ(infoRun.exitCode, 0) << infoRun.err;
  // The counterpart of "far tiles none built": after lodforge there is a count to read from
  // farTiles.pal.
  EXPECT_NE(infoRun.out.find(" counted in farTiles.pal, "), std::string::npos) << infoRun.out;

  const std::string mended = temp / "mended";
  // Works on a copy because `built` must keep lodforge's normals for the second copy below.
  fs::copy(built, mended, fs::copy_options::recursive);
  const ProgramRun normals = RunProgram(kMeshmend, {"normals", "--theater", mended}, prefix);
  ASSERT_EQ(normals.exitCode, 0) << normals.err;
  run = Scope({"check", mended}, mended);
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // Level 2 is included this time: meshmend replaces the author's normals too, so all six levels
  // read alike.
  for (int level = 0; level < 6; ++level)
    EXPECT_TRUE(HasLine(run.out, Below(mended, "terrain/theater.l" + std::to_string(level)) +
                                     ": normals are meshmend's recalculation (64-step tilt)"))
        << run.out;
  // In the later edition's mode meshmend's tilt is 256-step, as lodforge's, and on this
  // ground the two agree, so both are named.
  const std::string later = temp / "later";
  // Copied from `built`, not from `mended`, so the result owes nothing to the 64-step run.
  fs::copy(built, later, fs::copy_options::recursive);
  const ProgramRun laterRun = RunProgram(kMeshmend, {"normals", "--later-edition", "--theater", later}, prefix);
  ASSERT_EQ(laterRun.exitCode, 0) << laterRun.err;
  const ProgramRun laterCheck = Scope({"check", later}, later);
  EXPECT_EQ(laterCheck.exitCode, 0) << laterCheck.out << laterCheck.err;
  EXPECT_TRUE(HasLine(laterCheck.out, Below(later, "terrain/theater.l2") +
                                          ": normals are lodforge's recalculation and "
                                          "meshmend's recalculation in the later edition's mode (256-step tilt)"))
      << laterCheck.out;
  // meshmend's 64-step normals: level ground is 0, so info can tell.
  const ProgramRun info = Scope({"info", mended}, mended);
  for (const std::string& line : Lines(info.out))
    if (line.starts_with("level ")) {
      EXPECT_TRUE(line.ends_with("; tilt 64 steps")) << line;
    }
}

// Four level-2 blocks leave level 5 none: lodforge writes it as two empty files, which
// nothing can map but which are a sound level all the same.
TEST_F(Theaterscope, ALevelOfNoBlocksIsSoundInEitherLayout) {
  // Blocks a side halve from level to level: 4 at level 2, 2 at level 3, 1 at level 4, and then
  // none at level 5.
  for (int layout : {7, 9}) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    const std::string dir = temp / ("small" + std::to_string(layout));
    MakeBuiltTheater(dir, 4, layout);
    const ProgramRun check = Scope({"check", dir}, dir);
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_TRUE(HasLine(check.out, Below(dir, "terrain/theater.l5") + ": no blocks, so no normals")) << check.out;
    const ProgramRun info = Scope({"info", dir}, dir);
    EXPECT_EQ(info.exitCode, 0) << info.out << info.err;
    // With no post to measure, the range and the mean are reported as 0 and the tilt steps as
    // unknown, and the run still succeeds.
    EXPECT_TRUE(HasLine(info.out, "level 5: 0 blocks a side, 0 blocks, 0 distinct, 0 shared; elevation 0 to 0 ft, "
                                  "mean 0.00; tilt unknown"))
        << info.out;
  }
}

// Builds one sound theater, then damages a fresh copy in one way per case. Check must report that
// damage as a single finding, without follow-up findings in other files.
TEST_F(Theaterscope, CheckFindsEachKindOfDamageOnce) {
  const std::string sound = temp / "sound";
  MakeBuiltTheater(sound);
  struct Case {
    const char* name;
    std::string file;  ///< below the theater, the file the finding names
    std::string says;
    std::function<void(const std::string& dir)> damage;
  };
  const auto terrainFile = [](const std::string& dir, const std::string& name) { return dir + "/terrain/" + name; };
  // An offset file holds one 4-byte entry per block: theater.o2 has 8 * 8 * 4 = 256 bytes and is
  // cut to 252, which loses the last entry. Adding 9 to an offset moves it by one 9-byte post, so
  // it no longer falls on the start of a block. In theater.map the word at 1052 + 8 * 4 = 1084 is
  // level 4's posts a side, 32 when sound.
  const Case cases[] = {
      {"a truncated .o2", "terrain/theater.o2", "",
       [&](const std::string& dir) { fs::resize_file(terrainFile(dir, "theater.o2"), 8 * 8 * 4 - 4); }},
      {"an offset out of range", "terrain/theater.o1", "",
       [&](const std::string& dir) {
         // The file's size is the first offset past its end, so a block starting there lies wholly
         // outside the file.
         const auto size = static_cast<std::uint32_t>(fs::file_size(terrainFile(dir, "theater.l1")));
         PatchU32(terrainFile(dir, "theater.o1"), 4 * 5, [&](std::uint32_t) { return size; });
       }},
      {"a misaligned offset", "terrain/theater.o3", "",
       [&](const std::string& dir) { PatchU32(terrainFile(dir, "theater.o3"), 4 * 2, [](std::uint32_t v) { return v + 9; }); }},
      {"a wrong levelSizes", "terrain/theater.map", "levelSizes gives level 4 99 posts a side",
       [&](const std::string& dir) { PatchU32(terrainFile(dir, "theater.map"), 1052 + 8 * 4, [](std::uint32_t) { return 99u; }); }},
      {"a wrong far-tile count", "texture/farTiles.pal", "the far-tile count at byte 1024 is",
       [&](const std::string& dir) { PatchU32(dir + "/texture/farTiles.pal", 1024, [](std::uint32_t v) { return v + 1; }); }},
      {"a missing thumbnail", "texture/texture.zip", "no thumbnail",
       [&](const std::string& dir) {
         // Renaming the texture of level 2's first post in texture.bin leaves its thumbnail unnamed in texture.zip.
         terrain::LevelReader reader;
         // Takes a texture that is sure to be in use, by way of the id in a post, because a
         // texture no post names might not matter to the finding.
         ASSERT_TRUE(reader.Open(terrainFile(dir, "theater.l2"), platform::MapMode::ReadOnly));
         reader.SetLayout(terrain::PostLayout::Nine);
         terrain::TerrainPost post;
         ASSERT_TRUE(reader.ReadPost(0, 0, post));
         builder::TextureSet set;
         ASSERT_TRUE(builder::ReadTextureSet(dir + "/texture/texture.bin", set));
         builder::TextureCatalogue catalogue;
         catalogue.RebuildCatalogue(set);
         // A post holds its id unsigned while the catalogue is asked with a signed one, hence the
         // cast.
         const builder::TextureRecord* record = catalogue.FindTextureRecord(static_cast<std::int32_t>(post.textureId));
         ASSERT_NE(record, nullptr);
         std::vector<std::uint8_t> bin = ReadBytes(dir + "/texture/texture.bin");
         const std::string name = record->name;
         // Finds the name as raw bytes in the file, so the test need not know where records lie;
         // the first match is the one changed.
         auto at = std::search(bin.begin(), bin.end(), name.begin(), name.end());
         ASSERT_NE(at, bin.end());
         // Overwrites the second character instead of inserting one, so the file keeps its length
         // and everything after the name stays in place.
         at[1] = 'Q';
         WriteBytes(dir + "/texture/texture.bin", bin);
       }},
      {"a changed normal byte", "terrain/theater.l0", "the normals are no recalculation",
       [&](const std::string& dir) {
         terrain::LevelReader writable;
         ASSERT_TRUE(writable.Open(terrainFile(dir, "theater.l0"), platform::MapMode::ReadWrite));
         writable.SetLayout(terrain::PostLayout::Nine);
         terrain::TerrainPost post;
         ASSERT_TRUE(writable.ReadPost(100, 90, post));
         // Flipping the lowest bit changes the byte whatever it held, 64 to 65 or 65 to 64, so the
         // smallest possible difference must be noticed.
         post.normalTilt = static_cast<std::uint8_t>(post.normalTilt ^ 1);
         ASSERT_TRUE(writable.WritePost(100, 90, post));
       }},
      {"a level file without its offset file", "terrain/theater.o4", "missing, while",
       [&](const std::string& dir) { fs::remove(terrainFile(dir, "theater.o4")); }},
      {"farTiles.raw cut inside a tile", "texture/farTiles.raw", "is not a whole number of 1024-byte far tiles",
       [&](const std::string& dir) {
         // Far tiles are 1024 bytes each, so taking 10 off a whole number of them leaves a last
         // piece of 1014.
         fs::resize_file(dir + "/texture/farTiles.raw", fs::file_size(dir + "/texture/farTiles.raw") - 10);
       }},
      {"a far tile beyond farTiles.raw", "terrain/theater.l5", "names far tile 100000",
       [&](const std::string& dir) { SetTextureId(terrainFile(dir, "theater.l5"), 3, 3, 100000); }},
      {"a texture id texture.bin has no tile of", "texture/texture.bin", "no tile has texture id 4000",
       [&](const std::string& dir) { SetTextureId(terrainFile(dir, "theater.l2"), 5, 7, 4000); }},
      {"layouts that disagree", "terrain/theater.map", "gives the 7-byte post layout",
       [&](const std::string& dir) { PatchU32(terrainFile(dir, "theater.map"), 1052 + 8 * 6, [](std::uint32_t v) { return v & ~1u; }); }},
  };
  // Gives every case its own directory, damaged0, damaged1 and so on, so no damage carries over to
  // the next case.
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = temp / ("damaged" + std::to_string(index++));
    fs::copy(sound, dir, fs::copy_options::recursive);
    c.damage(dir);
    const ProgramRun run = Scope({"check", dir}, dir);
    // Findings give 1, the same code as a theater that cannot be read; 2 is kept for refused
    // command lines.
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_TRUE(HasLine(run.out, dir + ": 1 finding(s)")) << run.out;
    // The finding comes first and names the file.
    const std::string first = Lines(run.out).front();
    // The file named need not be the one damaged: a name changed in texture.bin shows up as a
    // missing thumbnail in texture.zip, and an id changed in theater.l2 as a tile texture.bin
    // lacks.
    EXPECT_TRUE(first.starts_with(Below(dir, c.file))) << first;
    EXPECT_NE(first.find(c.says), std::string::npos) << first;
  }
}

TEST_F(Theaterscope, RefusesBadCommandLinesWithTwo) {
  const std::string dir = temp / "theater";
  MakeTheater(dir, 2);
  // Covers no command, an unknown one, a missing directory, unknown options, a second directory,
  // and --json, which info takes but check does not.
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"frobnicate", dir},
      {"info"},
      {"check"},
      {"info", dir, "--bogus"},
      {"check", dir, "--json"},
      {"check", dir, dir},
      {"info", "-x", dir},
  };
  for (const auto& args : lines) {
    std::string shown;
    for (const std::string& arg : args) shown += " " + arg;
    SCOPED_TRACE("theaterscope" + shown);
    const ProgramRun run = Scope(args, dir);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    // A refusal writes to stderr alone, so a script reading stdout never takes an error for a
    // report.
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.Says(std::string(scope::texts::kSeeHelp))) << run.err;
  }
}

TEST_F(Theaterscope, MissingOrUnreadableTheaterIsAFailure) {
  const std::string dir = temp / "nothing";
  fs::create_directories(dir);
  for (const char* command : {"info", "check"}) {
    SCOPED_TRACE(command);
    const ProgramRun run = Scope({command, dir}, dir);
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    // Both streams are searched together, because the test fixes that the missing file is named,
    // not which stream names it.
    EXPECT_NE((run.out + run.err).find(Below(dir, "terrain/theater.map")), std::string::npos) << run.out << run.err;
  }
}

TEST_F(Theaterscope, HelpAndVersion) {
  for (const char* spelling : {"--help", "-h"}) {
    const ProgramRun run = RunProgram(kTheaterscope, {spelling}, prefix);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.starts_with("usage: theaterscope ")) << run.out;
    // Lists the lines over 79 columns, so a failure shows which ones are too wide.
    EXPECT_EQ(testing_support::LinesWiderThan(run.out, 79), std::vector<std::string>{});
  }
  const ProgramRun version = RunProgram(kTheaterscope, {"--version"}, prefix);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, std::string(scope::texts::kVersionText) + "\n");
}

#ifdef THEATER_WITH_GDAL
// A level whose normals are meshmend's own comes back byte for byte from its export: the
// GeoTIFF holds each post's feet in the cell centred on it, and meshmend's import of it by
// the nearest pixel puts every post back and recalculates the same normals.
TEST_F(Theaterscope, AnExportedLevelImportedByTheNearestPixelIsTheSameFile) {
  const std::string dir = temp / "theater";
  MakeBuiltTheater(dir);
  // Needed first, since the import recalculates normals: level 2 still has the author's and the
  // rest lodforge's, and neither would come back the same.
  const ProgramRun normals = RunProgram(kMeshmend, {"normals", "--theater", dir}, prefix);
  ASSERT_EQ(normals.exitCode, 0) << normals.err;
  // The finest level, the one the author made and the coarsest, which is a single block.
  for (int level : {0, 2, 5}) {
    SCOPED_TRACE(level);
    // Lies beside the theater, not in it, so the new file is not part of either comparison.
    const std::string tif = temp / ("level" + std::to_string(level) + ".tif");
    const testing_support::FileStates before = FilesBelow(dir);
    const ProgramRun exported = Scope({"export", dir, "--level", std::to_string(level), tif}, dir);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // Started without Scope because the import does write to the theater; the comparison after it
    // shows that what it wrote equals what was there.
    const ProgramRun imported = RunProgram(
        kMeshmend, {"elev", "--level", std::to_string(level), "--resampling", "near", "--theater", dir, tif}, prefix);
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(testing_support::Differences(before, FilesBelow(dir)), "");
  }
}
#else
// A build without GDAL has no render and export: each is refused with one line saying
// so, exit code 2, and nothing is written.
TEST_F(Theaterscope, RenderAndExportAreNotPartOfThisBuild) {
  const std::string dir = temp / "theater";
  MakeTheater(dir, 2);
  // Even export --help is refused, so the command's name alone decides, before its arguments are
  // looked at.
  const std::vector<std::vector<std::string>> lines = {
      {"render", dir, "--level", "2", "--view", "hillshade", temp / "out.png"},
      {"render", dir, "--far-tiles", temp / "atlas.png"},
      {"export", dir, "--level", "0", temp / "out.tif"},
      {"export", "--help"},
  };
  // Covers the whole temporary directory and not just the theater, because the output files named
  // above would appear beside it.
  const testing_support::FileStates before = FilesBelow(temp.Path().string());
  for (const auto& args : lines) {
    SCOPED_TRACE(args.front() + " " + args[1]);
    const ProgramRun run = Scope(args, dir);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, platform::FormatText(scope::texts::kLeftOutCommand, {args.front()}) + "\n");
    EXPECT_EQ(testing_support::Differences(before, FilesBelow(temp.Path().string())), "");
  }
  const ProgramRun help = RunProgram(kTheaterscope, {"--help"}, prefix);
  EXPECT_EQ(help.exitCode, 0);
  // Compares with the LeftOut text by name, so the program itself is shown to print the help
  // without render and export.
  EXPECT_EQ(help.out, scope::UsageText(scope::DrawingCommands::LeftOut));
}
#endif

}  // namespace
