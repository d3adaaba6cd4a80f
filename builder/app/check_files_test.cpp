#include "builder/app/check_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "platform/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/theater_map_header.h"
#include "tools/fixture_textures.h"
#include "tools/theater_fixture.h"

namespace lodforge {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteBytes;

struct Checked {
  int result = -1;
  int layout7 = -1;
  std::vector<std::string> events;
  std::vector<platform::RecordedMessage> shown;
  bool quit = false;
  TextureInputs textures;
};

void RunChecks(const std::string& dir, Checked& out) {
  platform::RecordingProgress progress;
  platform::RecordingMessages messages;
  builder::BuildServices services(progress, messages, std::string(kProgramName));
  out.layout7 = 7;  // neither 0 nor 1: shows whether the checks set it
  out.result = CheckFiles(dir, services, out.textures, out.layout7);
  out.events = progress.events;
  out.shown = messages.shown;
  out.quit = services.quitRequested && services.quitExitCode == 1;
}

std::string MakeFixture(const TempDir& temp, int layout = 9) {
  fixtures::MakeTheaterOptions options;
  options.dir = temp / "theater";
  options.blocks = 4;
  options.layout = layout;
  std::string error;
  EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  return options.dir;
}

TEST(CheckFiles, CompleteTheaterPassesAndLoadsItsTextures) {
  TempDir temp;
  std::string dir = MakeFixture(temp, 9);
  Checked c;
  RunChecks(dir, c);
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.layout7, 0);  // the fixture's flags ask for 9-byte posts
  EXPECT_TRUE(c.shown.empty());
  EXPECT_FALSE(c.quit);
  EXPECT_EQ(c.events, (std::vector<std::string>{"begin Check Files 3", "step", "step", "step"}));
  EXPECT_TRUE(c.textures.archive.IsOpen());
  // The catalogue now lists the theater's own tiles, not the built-in rows.
  EXPECT_EQ(c.textures.catalogue.Size(), fixtures::FixtureTiles().size());
}

TEST(CheckFiles, FirstMissingInputIsReportedWithItsPath) {
  struct MissingCase {
    std::vector<std::string> remove;  // relative to the theater
    std::string corrupt;              // file overwritten with garbage, if any
    std::string_view format;
    std::string reported;
    int steps;
  };
  const MissingCase cases[] = {
      // Level 2 comes first, whatever else is missing.
      {{"terrain/theater.l2", "terrain/theater.map", "texture/texture.zip"}, "", kNoLevel2File,
       "terrain/theater.l2", 0},
      {{"terrain/theater.map", "terrain/theater.o2"}, "", kNoMapFile, "terrain/theater.map", 0},
      {{"terrain/theater.o2"}, "", kNoLevel2File, "terrain/theater.o2", 1},
      {{"texture/texture.zip", "texture/texture.bin"}, "", kNoTextureZip, "texture/texture.zip", 2},
      {{}, "texture/texture.zip", kNoTextureZip, "texture/texture.zip", 2},
      {{"texture/texture.bin"}, "", kNoTextureBin, "texture/texture.bin", 3},
      {{}, "texture/texture.bin", kNoTextureBin, "texture/texture.bin", 3},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.reported + (c.corrupt.empty() ? " missing" : " corrupt"));
    TempDir temp;
    std::string dir = MakeFixture(temp);
    for (const std::string& name : c.remove) fs::remove(dir + "/" + name);
    // Nine bytes: no archive, and a texture.bin that ends inside its first set.
    if (!c.corrupt.empty()) WriteBytes(dir + "/" + c.corrupt, {1, 0, 0, 0, 5, 0, 0, 0, 2});
    Checked result;
    RunChecks(dir, result);
    EXPECT_EQ(result.result, 0);
    ASSERT_EQ(result.shown.size(), 1u);
    EXPECT_EQ(result.shown[0].caption, kProgramName);
    EXPECT_EQ(result.shown[0].text, Substitute(c.format, dir + "/" + c.reported));
    EXPECT_EQ(result.shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(static_cast<int>(result.events.size()), 1 + c.steps);
  }
}

TEST(CheckFiles, EmptyTheaterDirectoryChecksFromTheRoot) {
  Checked c;
  RunChecks("", c);
  ASSERT_EQ(c.shown.size(), 1u);
  EXPECT_EQ(c.shown[0].text, "No level 2 file /terrain/theater.l2");
}

std::vector<std::uint8_t> MapBytes(std::int32_t levelCount, bool withTail, std::uint32_t flags) {
  terrain::TheaterMapHeader header;
  header.levelCount = levelCount;
  header.levelSizes.resize(static_cast<size_t>(std::max(levelCount, 0)));
  header.flags = flags;
  return terrain::EncodeTheaterMapHeader(header, withTail);
}

TEST(ReadMapFlags, FlagsFollowTheLevelTableAndShortFilesReadAsZero) {
  struct FlagsCase {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::uint32_t flags;
  };
  std::vector<std::uint8_t> withFlags1 = MapBytes(6, true, 1);
  std::vector<std::uint8_t> justFlags(withFlags1.begin(), withFlags1.end() - 8);
  std::vector<std::uint8_t> negative = MapBytes(0, true, 3);
  negative[16] = 0xFF, negative[17] = 0xFF, negative[18] = 0xFF, negative[19] = 0xFF;
  std::vector<std::uint8_t> hugeCount = MapBytes(0, true, 3);
  hugeCount[19] = 0x7F;
  const FlagsCase cases[] = {
      {"flags 1", withFlags1, 1},
      {"flags 2", MapBytes(6, true, 2), 2},
      {"no tail", MapBytes(6, false, 1), 0},
      {"only the flags word of the tail", justFlags, 1},
      {"table cut short", std::vector<std::uint8_t>(withFlags1.begin(), withFlags1.begin() + 1060), 0},
      {"palette cut short", std::vector<std::uint8_t>(withFlags1.begin(), withFlags1.begin() + 500), 0},
      {"empty file", {}, 0},
      {"negative level count: no table", negative, 3},
      {"level count past the end of the file", hugeCount, 0},
  };
  TempDir temp;
  for (const FlagsCase& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(temp / "theater.map", c.bytes);
    std::uint32_t flags = 99;
    ASSERT_TRUE(ReadMapFlags(temp / "theater.map", flags));
    EXPECT_EQ(flags, c.flags);
  }
  std::uint32_t flags = 99;
  EXPECT_FALSE(ReadMapFlags(temp / "missing.map", flags));
}

TEST(CheckFiles, LayoutFollowsBitZeroOfTheFlags) {
  struct LayoutCase {
    std::vector<std::uint8_t> map;
    int layout7;
  };
  const LayoutCase cases[] = {
      {MapBytes(6, true, 1), 0}, {MapBytes(6, true, 2), 1}, {MapBytes(6, false, 0), 1},
      {MapBytes(6, true, 3), 0},
  };
  TempDir temp;
  std::string dir = MakeFixture(temp);
  for (const LayoutCase& c : cases) {
    WriteBytes(dir + "/terrain/theater.map", c.map);
    Checked result;
    RunChecks(dir, result);
    EXPECT_EQ(result.result, 1);
    EXPECT_EQ(result.layout7, c.layout7);
  }
}

}  // namespace
}  // namespace lodforge
