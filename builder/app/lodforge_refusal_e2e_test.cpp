// End-to-end runs of lodforge on theaters it must refuse: a header and level files that do
// not belong together, a header that cannot be read whole, a level 2 whose offsets do not
// fit it, outputs that cannot be replaced. Each run ends with exit code 1 and a message
// naming the file, and every file of the theater is as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/testing/lodforge_run.h"
#include "platform/path_text.h"
#include "platform/text_util.h"
#include "terrain/byte_order.h"
#include "terrain/theater_map_header.h"

namespace lodforge {
namespace {

namespace fs = std::filesystem;
using namespace lodforge_testing;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

constexpr int kBlocks = 8;
// Where the tail starts in a fixture's theater.map: after the fixed part and six levels.
constexpr std::size_t kTableEnd = terrain::kMapFixedBytes + 6 * 8;

struct RefusalCase {
  const char* what;
  int layout;  // of the fixture's level files
  std::function<void(const std::string& dir, const std::string& scratch)> damage;
  std::string named;  // the file the message names, relative to the theater
  std::string says;   // more of the message
};

void EditMap(const std::string& dir, const std::function<void(std::vector<std::uint8_t>&)>& edit) {
  std::vector<std::uint8_t> map = ReadBytes(dir + "/terrain/theater.map");
  edit(map);
  WriteBytes(dir + "/terrain/theater.map", map);
}

TEST(LodforgeRefusal, InputsThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
  const std::vector<RefusalCase> cases = {
      {"a 7-byte header (made without its tail) beside 9-byte levels", 9,
       [](const std::string& dir, const std::string& scratch) {
         MakeFixture(scratch, kBlocks, 7, /*withTail=*/false);
         // Removed first: MinGW's copy_file refuses to overwrite whatever the options say.
         fs::remove(dir + "/terrain/theater.map");
         fs::copy_file(scratch + "/terrain/theater.map", dir + "/terrain/theater.map");
       },
       "terrain/theater.map", "7-byte"},
      {"a header cut after its level table beside 9-byte levels", 9,
       [](const std::string& dir, const std::string&) { EditMap(dir, [](auto& map) { map.resize(kTableEnd); }); },
       "terrain/theater.l2", "9-byte"},
      {"9-byte flags beside 7-byte levels", 7,
       [](const std::string& dir, const std::string&) { EditMap(dir, [](auto& map) { map[kTableEnd] |= 1; }); },
       "terrain/theater.map", "9-byte"},
      {"an empty header", 9,
       [](const std::string& dir, const std::string&) { WriteBytes(dir + "/terrain/theater.map", {}); },
       "terrain/theater.map", "feet"},
      {"a 10-byte header", 9,
       [](const std::string& dir, const std::string&) {
         WriteBytes(dir + "/terrain/theater.map", std::vector<std::uint8_t>(10, 0x41));
       },
       "terrain/theater.map", "extra2"},
      {"a header of random bytes", 9,
       [](const std::string& dir, const std::string&) {
         std::mt19937 random(7);
         std::vector<std::uint8_t> bytes(2000);
         for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
         WriteBytes(dir + "/terrain/theater.map", bytes);
       },
       "terrain/theater.map", ""},
      {"feet NaN", 9,
       [](const std::string& dir, const std::string&) {
         EditMap(dir, [](auto& map) { terrain::WriteU32LE(map.data(), 0x7FC00000u); });
       },
       "terrain/theater.map", "feet"},
      {"an offset table that is not 4 x N x N bytes", 9,
       [](const std::string& dir, const std::string&) {
         std::vector<std::uint8_t> offsets = ReadBytes(dir + "/terrain/theater.o2");
         offsets.resize(offsets.size() - 4);
         WriteBytes(dir + "/terrain/theater.o2", offsets);
       },
       "terrain/theater.o2", "4 x N x N"},
      {"an offset past the end of level 2", 9,
       [](const std::string& dir, const std::string&) {
         std::vector<std::uint8_t> offsets = ReadBytes(dir + "/terrain/theater.o2");
         terrain::WriteU32LE(offsets.data() + 4 * 5, static_cast<std::uint32_t>(fs::file_size(dir + "/terrain/theater.l2")));
         WriteBytes(dir + "/terrain/theater.o2", offsets);
       },
       "terrain/theater.o2", "entry 5"},
      // Outputs: refused by the build before its first write.
#ifndef _WIN32
      // Windows has neither symbolic links a test may make nor /dev/full.
      {"an offset file that is a link to a device", 9,
       [](const std::string& dir, const std::string&) {
         fs::remove(dir + "/terrain/theater.o3");
         fs::create_symlink("/dev/full", dir + "/terrain/theater.o3");
       },
       "terrain/theater.o3", "Not a plain file"},
#endif
      {"a directory where level 0 goes", 9,
       [](const std::string& dir, const std::string&) {
         fs::remove(dir + "/terrain/theater.l0");
         fs::create_directory(dir + "/terrain/theater.l0");
       },
       "terrain/theater.l0", "Is a directory"},
  };
  TempDir temp;
  const std::string prefix = temp / "wine";
  int n = 0;
  for (const RefusalCase& c : cases) {
    for (bool rebuild : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (rebuild ? ", rebuild" : ", first build"));
      const std::string dir = MakeFixture(temp / ("t" + std::to_string(n++)), kBlocks, c.layout);
      if (rebuild) {
        ASSERT_EQ(RunLodforge({"/auto", dir}, prefix).exitCode, 0);
      }
      c.damage(dir, temp / ("scratch" + std::to_string(n)));
      const auto before = TheaterFiles(dir);

      ProgramRun run = RunLodforge({"/auto", dir}, prefix);
      EXPECT_EQ(run.exitCode, 1) << run.err;
      const std::size_t named = run.err.find(std::string(kProgramName) + ": ");
      ASSERT_NE(named, std::string::npos) << run.err;
      const std::string message = run.err.substr(named, run.err.find(std::string(kFailedText)) - named);
      EXPECT_NE(message.find(platform::JoinPathAlways(dir, c.named)), std::string::npos) << message;
      EXPECT_NE(message.find(c.says), std::string::npos) << message;
      EXPECT_FALSE(run.Says(".tmp-")) << run.err;
      EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
#ifndef _WIN32
      EXPECT_TRUE(fs::is_character_file("/dev/full"));
#endif
    }
  }
}

// Every spelling of help and version prints and ends with 0; a word the program does not
// know, or a second directory, refuses the whole line with exit code 2 and a message
// naming it. None of them starts a build or changes a file, even beside /auto.
TEST(LodforgeRefusal, CommandLinesOnlyEverDoWhatTheySay) {
  TempDir temp;
  const std::string prefix = temp / "wine";
  const std::string dir = MakeFixture(temp / "theater", 2);
  const std::string other = MakeFixture(temp / "other", 2);
  struct LineCase {
    std::vector<std::string> args;
    int exitCode;
    std::string out;                 // all of stdout
    std::string_view refusal = {};   // the refusal's format, naming args[faulty]
    std::size_t faulty = 0;
  };
  const std::string usage(kUsage), version = std::string(kFileVersion) + "\n";
  std::vector<LineCase> cases;
  for (const char* spelling : {"--help", "-help", "/help", "-h", "/h", "-?", "/?", "/HELP"})
    cases.push_back({{spelling, "/auto", dir}, 0, usage});
  for (const char* spelling : {"--version", "-version", "/version", "--VERSION"})
    cases.push_back({{"/auto", spelling, dir}, 0, version});
  for (const char* typo : {"/atuo", "--l3only", "-fast", "/l3onyl", "--h", "-"})
    cases.push_back({{"/auto", typo, dir}, 2, "", kUnknownOption, 1});
  cases.push_back({{"/auto", dir, other}, 2, "", kSecondDirectory, 2});
  cases.push_back({{"auto", dir, "/auto"}, 2, "", kSecondDirectory, 1});
  cases.push_back({{"/auto", dir, "/help", "/bogus"}, 2, "", kUnknownOption, 3});

  const auto before = TheaterFiles(dir), otherBefore = TheaterFiles(other);
  for (const LineCase& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += "[" + arg + "]";
    SCOPED_TRACE(shown);
    ProgramRun run = RunLodforge(c.args, prefix);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    // Nothing else: no window, no dialog line, no build.
    EXPECT_EQ(run.err, c.refusal.empty()
                           ? std::string()
                           : platform::FormatText(c.refusal, {c.args[c.faulty]}) + "\n" + std::string(kUsageHint) + "\n");
    EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
    EXPECT_EQ(Differences(otherBefore, TheaterFiles(other)), "");
  }
}

}  // namespace
}  // namespace lodforge
