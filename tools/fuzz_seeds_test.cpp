/*
 * Checks the generated seeds from three sides: their target names against the fuzzers registered
 * in the CMake files, their bytes against a second generation, and the valid ones against the
 * readers they are meant for. The sets come from MakeFuzzSeeds in this process, and no test keeps
 * them for another. The last test runs the built make-fuzz-seeds program and compares its files
 * with those in-process bytes. The tests therefore need both the source tree and the built tool,
 * at the paths compiled in as THEATER_SOURCE_DIR and THEATER_BINARY_DIR.
 */
#include "tools/fuzz_seeds.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>

#include "builder/texture_set.h"
#include "builder/thumbnail.h"
#include "elevtool/bmp_import.h"
#include "elevtool/byte_source.h"
#include "elevtool/ded_import.h"
#include "elevtool/level_io.h"
#include "platform/testing/program_run.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/level_paths.h"
#include "terrain/level_reader.h"
#include "terrain/theater_map_header.h"

namespace fixtures {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A failed generation is recorded with EXPECT, because ASSERT cannot be used in a function that
// returns a value. The caller goes on with whatever sets were filled in.
std::vector<FuzzSeedSet> Seeds() {
  std::vector<FuzzSeedSet> sets;
  std::string error;
  EXPECT_TRUE(MakeFuzzSeeds(sets, &error)) << error;
  return sets;
}

// Returns a reference into `sets`, so the caller must keep that vector alive and unchanged. A miss
// is recorded as a failure and yields the static empty vector, which stays valid after the return.
const Bytes& SeedOf(const std::vector<FuzzSeedSet>& sets, const std::string& target, const std::string& name) {
  static const Bytes none;
  for (const FuzzSeedSet& set : sets)
    for (const FuzzSeed& seed : set.seeds)
      if (set.target == target && seed.name == name) return seed.bytes;
  ADD_FAILURE() << "no seed " << target << "/" << name;
  return none;
}

// The names given to theater_add_fuzzer in every fuzz/<group>/CMakeLists.txt.
std::set<std::string> RegisteredTargets() {
  std::set<std::string> names;
  // The `\s*` lets the name stand on the line after the parenthesis. The final `\s` requires a
  // space or line break behind the name.
  const std::regex call(R"(theater_add_fuzzer\(\s*([A-Za-z0-9_]+)\s)");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::string(THEATER_SOURCE_DIR) + "/fuzz")) {
    if (entry.path().filename() != "CMakeLists.txt") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    // The iterator refers to both `s` and `call` without copying them, so both must be named
    // objects that outlive the loop.
    for (auto it = std::sregex_iterator(s.begin(), s.end(), call); it != std::sregex_iterator(); ++it)
      if ((*it)[1] != "name") names.insert((*it)[1]);  // skip the function's own definition
  }
  return names;
}

// The level-pair framing: head byte, 16-bit offset file length, offset file, post file.
void WritePair(const Bytes& seed, const std::string& levelPath) {
  // A failed ASSERT leaves only this function. The test is marked failed, but the calling case
  // still goes on to open the files.
  ASSERT_GE(seed.size(), 3u);
  // The low byte comes first: bytes 0x20 0x01 give 32 + 256 = 288, so the offset file is seed[3]
  // to seed[290] and the post file starts at seed[291].
  const std::size_t length = seed[1] | (std::size_t{seed[2]} << 8);
  ASSERT_LE(3 + length, seed.size());
  WriteBytes(terrain::OffsetPathFor(levelPath), Bytes(seed.begin() + 3, seed.begin() + 3 + static_cast<std::ptrdiff_t>(length)));
  WriteBytes(levelPath, Bytes(seed.begin() + 3 + static_cast<std::ptrdiff_t>(length), seed.end()));
}

using RunResult = testing_support::CommandRun;

// A path in quotes for the shell, single for sh and double for cmd.exe (our temporary
// paths hold no quote).
std::string Quoted(const std::string& path) {
  const std::string quote = testing_support::kWindows ? "\"" : "'";
  return quote + path + quote;
}

// The arguments go to the shell as they are, so "a b" arrives as two arguments and "" as none. A
// path must go through Quoted first.
RunResult RunMakeFuzzSeeds(const std::string& arguments) {
  return testing_support::RunCommand(std::string(THEATER_BINARY_DIR) + "/tools/make-fuzz-seeds " + arguments);
}

}  // namespace

TEST(FuzzSeeds, EveryRegisteredTargetHasSeedsAndEverySetATarget) {
  std::vector<FuzzSeedSet> sets = Seeds();
  std::set<std::string> seeded;
  for (const FuzzSeedSet& set : sets) {
    EXPECT_FALSE(set.seeds.empty()) << set.target;
    // The duplicate must be caught here, since the set comparison at the end would hide it.
    EXPECT_TRUE(seeded.insert(set.target).second) << "two sets for " << set.target;
    std::set<std::string> names;
    for (const FuzzSeed& seed : set.seeds) EXPECT_TRUE(names.insert(seed.name).second) << set.target << "/" << seed.name;
  }
  std::set<std::string> registered = RegisteredTargets();
  // Two names known to be registered show that the search worked, so a moved folder or a changed
  // call style is reported as such and not as a puzzling difference between the sets.
  EXPECT_TRUE(registered.count("theater_map") && registered.count("level_reader")) << "the registrations were not found";
  EXPECT_EQ(seeded, registered);
}

TEST(FuzzSeeds, TheSameBytesEveryTime) {
  std::vector<FuzzSeedSet> first = Seeds(), second = Seeds();
  // The sizes are asserted, not just expected, because the loops index `second` with positions
  // taken from `first`.
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    ASSERT_EQ(first[i].seeds.size(), second[i].seeds.size()) << first[i].target;
    for (std::size_t k = 0; k < first[i].seeds.size(); ++k)
      EXPECT_EQ(first[i].seeds[k].bytes, second[i].seeds[k].bytes) << first[i].target << "/" << first[i].seeds[k].name;
  }
}

// The valid seeds reach the end of their reader, so the fuzzers start from the deep paths.
TEST(FuzzSeeds, ValidSeedsAreReadWhole) {
  std::vector<FuzzSeedSet> sets = Seeds();
  TempDir dir;
  // An unreadable header gives 99, which matches neither expected tail size. Returning 0 would let
  // a broken no_tail_seven.map pass.
  auto tail = [](const Bytes& map) {
    terrain::MapParse parse = terrain::ParseTheaterMapHeader(map);
    return parse.header ? parse.header->tailBytes : 99;
  };
  // Each reader receives the seed exactly as its fuzz target would and strips the framing itself.
  // The lambdas capture `dir` and `tail` by reference, so they may run only inside this test.
  struct Case {
    const char* target;
    const char* seed;
    std::function<bool(const Bytes&)> read;
  } cases[] = {
      {"theater_map", "tail_nine.map", [&](const Bytes& b) { return tail(b) == 12; }},
      {"theater_map", "no_tail_seven.map", [&](const Bytes& b) { return tail(b) == 0; }},
      {"lodforge_inputs", "map_nine", [&](const Bytes& b) { return b[0] == 1 && tail(Bytes(b.begin() + 1, b.end())) == 12; }},
      {"texture_set", "fixture.bin", [](const Bytes& b) {
         builder::TextureSet set;
         return builder::ParseTextureSet(b, set) && set.totalTiles == 64;
       }},
      {"thumbnail_pcx", "tile.pcx", [](const Bytes& b) {
         builder::Thumbnail out{};
         return builder::DecodeThumbnailPcx(b, out) == out.size();
       }},
      {"meshmend_bmp", "white_16.bmp", [](const Bytes& b) {
         // The BMP begins at the second byte; the first one is the target's own parameter, used
         // below.
         auto image = elevtool::DecodeBmp({b.data() + 1, b.size() - 1});
         // The remainder is taken before the addition, so every byte maps to 1 to 64: 0 gives 1,
         // 63 gives 64 and 64 gives 1 again.
         return image && image->width == 16 && elevtool::ResamplingFits(*image, 1 + b[0] % 64);
       }},
      {"meshmend_ded", "one_cell.ded", [](const Bytes& b) {
         elevtool::MemorySource source(b);
         return elevtool::ParseDed(source).error == elevtool::DedError::None;
       }},
      {"meshmend_elevation_file", "saved_16x16.dat", [](const Bytes& b) {
         // No reader is called here, only the framing is checked: 16, 16, 0, then two bytes for
         // each of 16 x 16 = 256 values, 515 bytes in all.
         return b[0] == 16 && b[1] == 16 && b[2] == 0 && b.size() == 3 + 2 * 256;
       }},
      {"level_reader", "level2_nine", [&](const Bytes& b) {
         // The folders "r" and "m" keep this pair apart from the one in the meshmend_level case,
         // as both share the temporary directory.
         WritePair(b, dir / "r/theater.l2");
         terrain::LevelReader reader;
         if (!reader.Open(dir / "r/theater.l2", platform::MapMode::ReadOnly)) return false;
         // The layout is set to match the seed before the blocks are checked.
         reader.SetLayout(terrain::PostLayout::Nine);
         return reader.BlocksPerSide() == 2 && !reader.FirstBadBlock();
       }},
      {"meshmend_level", "level2_seven", [&](const Bytes& b) {
         elevtool::LevelFiles files;
         files.levelPath = dir / "m/theater.l2";
         // WritePair derives the offset path with OffsetPathFor, so this spelled-out path must
         // name the same file.
         files.offsetPath = dir / "m/theater.o2";
         WritePair(b, files.levelPath);
         if (!files.level.Open(files.levelPath) || !files.offsets.Open(files.offsetPath)) return false;
         // Head 0x05: 2 x 2 blocks in the 7-byte layout.
         elevtool::LevelShape shape{2, 2, terrain::PostLayout::Seven};
         elevtool::LevelMatrix matrix;
         platform::NullProgress progress;
         platform::RecordingMessages messages;
         // The shape above is fixed, so the head byte is compared first; LoadLevel does not run if
         // the seed describes another shape.
         return b[0] == 0x05 &&
                elevtool::LoadLevel(files, shape, matrix, progress, messages) == elevtool::LevelIoResult::Done;
       }},
      {"texture_zip", "three_tiles", [&](const Bytes& b) {
         // The first byte is the length of the member name that follows, and the archive takes the
         // rest. With a length of 12 the name is bytes 1 to 12 and the archive starts at byte 13.
         const std::size_t list = b[0];
         WriteBytes(dir / "texture.zip", Bytes(b.begin() + 1 + static_cast<std::ptrdiff_t>(list), b.end()));
         std::string names(b.begin() + 1, b.begin() + 1 + static_cast<std::ptrdiff_t>(list));
         builder::TextureArchive archive;
         std::vector<std::uint8_t> member;
         builder::Thumbnail out{};
         // The named member must decode to a full thumbnail before `member` is reused for the
         // second read.
         return archive.OpenArchive(dir / "texture.zip") && archive.ReadArchiveMember(names.c_str(), member) &&
                builder::DecodeThumbnailPcx(member, out) == out.size() &&
                archive.ReadArchiveMember("TSEAS000.pcx", member);
       }},
  };
  for (const Case& c : cases) {
    const Bytes& bytes = SeedOf(sets, c.target, c.seed);
    // The readers index b[0] and step past it without a check, so an empty seed has to stop the
    // test here.
    ASSERT_FALSE(bytes.empty()) << c.target << "/" << c.seed;
    EXPECT_TRUE(c.read(bytes)) << c.target << "/" << c.seed;
  }
}

TEST(MakeFuzzSeedsProgram, WritesAFolderPerTargetHelpsAndFails) {
  TempDir dir;
  RunResult help = RunMakeFuzzSeeds("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find("usage: make-fuzz-seeds OUTDIR"), std::string::npos);
  // One input for each way to get exit status 2: no directory, an unknown option and two
  // directories.
  for (const char* bad : {"", "--frob", "a b"}) {
    RunResult r = RunMakeFuzzSeeds(bad);
    EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.output;
  }

  RunResult made = RunMakeFuzzSeeds(Quoted(dir / "seeds"));
  ASSERT_EQ(made.exitCode, 0) << made.output;
  EXPECT_EQ(made.output, "");
  // The files come from another process, so this also shows that the bytes do not depend on the
  // run.
  for (const FuzzSeedSet& set : Seeds())
    for (const FuzzSeed& seed : set.seeds)
      EXPECT_EQ(ReadBytes(dir / ("seeds/" + set.target + "/" + seed.name)), seed.bytes) << set.target << "/" << seed.name;

  // A plain file where the output folder should be makes creating the target folders fail. The
  // command line itself is valid, so the status is 1 and not 2.
  WriteBytes(dir / "file", {1});
  RunResult failed = RunMakeFuzzSeeds(Quoted(dir / "file"));
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_NE(failed.output.find(dir / "file"), std::string::npos) << failed.output;
}

}  // namespace fixtures
