/*
 * Drives CheckFiles against temporary theaters on disk and looks at what comes back: return value,
 * layout, message boxes, quit request and progress events. Except in the empty-directory case,
 * MakeFixture first writes a whole theater, and the table-driven tests then remove, overwrite or
 * re-encode some of its files. RunChecks makes the call and gathers the effects in a Checked. The
 * number of recorded steps tells how far the checks came before they stopped, which pins their
 * order. MapBytes and Cut supply headers of chosen content and length.
 */
#include "builder/app/check_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "platform/path_text.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "platform/text_util.h"
#include "terrain/theater_map_header.h"
#include "tools/fixture_textures.h"
#include "tools/theater_fixture.h"

namespace lodforge {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::WriteBytes;

struct Checked {
  // Starts at a value that is neither the 1 of a pass nor the 0 of a refusal.
  int result = -1;
  terrain::PostLayout layout = terrain::PostLayout::Seven;
  std::vector<std::string> events;
  std::vector<platform::RecordedMessage> shown;
  bool quit = false;
  TextureInputs textures;
};

// The recorders and services live only for this call, so events and boxes are copied out before it
// returns; the textures are loaded straight into `out` and stay usable afterwards.
void RunChecks(const std::string& dir, Checked& out) {
  platform::RecordingProgress progress;
  platform::RecordingMessages messages;
  builder::BuildServices services(progress, messages, std::string(kProgramName));
  out.layout = static_cast<terrain::PostLayout>(7);  // neither layout: shows whether the checks set it
  out.result = CheckFiles(dir, services, out.textures, out.layout);
  out.events = progress.events;
  out.shown = messages.shown;
  // True only for a quit with exit code 1; a quit with another code reads as false here.
  out.quit = services.QuitRequested() && services.QuitExitCode() == 1;
}

// `layout` is the post size in bytes, 7 or 9, for the levels and the header flags alike.
std::string MakeFixture(const TempDir& temp, int layout = 9) {
  fixtures::MakeTheaterOptions options;
  options.dir = temp / "theater";
  options.blocks = 4;
  options.layout = layout;
  std::string error;
  // EXPECT rather than ASSERT, since an ASSERT can only return from a void function; a failed
  // fixture is reported and the test goes on.
  EXPECT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  return options.dir;
}

TEST(CheckFiles, CompleteTheaterPassesAndLoadsItsTextures) {
  TempDir temp;
  std::string dir = MakeFixture(temp, 9);
  Checked c;
  RunChecks(dir, c);
  EXPECT_EQ(c.result, 1);
  EXPECT_EQ(c.layout, terrain::PostLayout::Nine);  // the fixture's flags ask for 9-byte posts
  EXPECT_TRUE(c.shown.empty());
  EXPECT_FALSE(c.quit);
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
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
    // Step events expected after the opening "begin": none until the header passed, 1 after it, 2
    // after the level-2 pair, 3 after the archive. A refused texture.bin therefore shows as many
    // steps as a full pass.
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
    // Declared after `temp` and so destroyed before it: an archive the checks opened goes before
    // the directory object does.
    Checked result;
    RunChecks(dir, result);
    EXPECT_EQ(result.result, 0);
    // ASSERT, because the lines below index shown[0]; a wrong count ends the whole test, later
    // cases included.
    ASSERT_EQ(result.shown.size(), 1u);
    EXPECT_EQ(result.shown[0].caption, kProgramName);
    // theater.l2 and theater.o2 share one format, so only the path in the full text tells which of
    // them was reported.
    EXPECT_EQ(result.shown[0].text, platform::FormatText(c.format, {platform::JoinPathAlways(dir, c.reported)}));
    EXPECT_EQ(result.shown[0].buttons, platform::MessageButtons::Ok);
    EXPECT_TRUE(result.quit);
    EXPECT_EQ(static_cast<int>(result.events.size()), 1 + c.steps);
  }
}

// Relies on no file existing where the joined path points; otherwise the checks would go on and
// report something else.
TEST(CheckFiles, EmptyTheaterDirectoryChecksFromTheRoot) {
  Checked c;
  RunChecks("", c);
  ASSERT_EQ(c.shown.size(), 1u);
  EXPECT_EQ(c.shown[0].text, "No level 2 file " + platform::JoinPathAlways("", "terrain/theater.l2"));
}

std::vector<std::uint8_t> MapBytes(std::int32_t levelCount, bool withTail, std::uint32_t flags) {
  terrain::TheaterMapHeader header;
  header.feet = 1024.0f;
  header.levelCount = levelCount;
  // The clamp keeps a negative count from turning into a huge size_t.
  header.levelSizes.resize(static_cast<size_t>(std::max(levelCount, 0)));
  header.flags = flags;
  // Without the tail the flags are not written, so MapBytes(6, false, 1) yields a header whose
  // flag is lost.
  return terrain::EncodeTheaterMapHeader(header, withTail);
}

// Works on its own copy. `size` must lie below the current length, as resize would otherwise pad
// with zeros.
std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

TEST(CheckFiles, LayoutFollowsBitZeroOfFlagsThatTheTailHolds) {
  struct LayoutCase {
    const char* what;
    // Must match the layout expected from the header, because a pass also needs the level-2 pair
    // to fit it.
    int fixtureLayout;
    std::vector<std::uint8_t> map;
    terrain::PostLayout layout;
  };
  // Six levels of 8 bytes each put the tail 48 bytes after the fixed part; a cut at +4 keeps just
  // the flags word, one at +3 loses its last byte.
  const std::size_t tableEnd = terrain::kMapFixedBytes + 6 * 8;
  constexpr terrain::PostLayout kSeven = terrain::PostLayout::Seven, kNine = terrain::PostLayout::Nine;
  const LayoutCase cases[] = {
      {"flags 1", 9, MapBytes(6, true, 1), kNine},
      {"flags 3", 9, MapBytes(6, true, 3), kNine},
      {"flags 2", 7, MapBytes(6, true, 2), kSeven},
      {"no tail", 7, MapBytes(6, false, 1), kSeven},
      {"only the flags word of the tail", 9, Cut(MapBytes(6, true, 1), tableEnd + 4), kNine},
      // Less than a flags word is no flags: the 7-byte layout.
      {"three bytes of the flags word", 7, Cut(MapBytes(6, true, 1), tableEnd + 3), kSeven},
      {"no levels, then the tail", 9, MapBytes(0, true, 1), kNine},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    std::string dir = MakeFixture(temp, c.fixtureLayout);
    WriteBytes(dir + "/terrain/theater.map", c.map);
    Checked result;
    RunChecks(dir, result);
    EXPECT_EQ(result.result, 1);
    EXPECT_TRUE(result.shown.empty());
    EXPECT_EQ(result.layout, c.layout);
  }
}

// A header that is there but cannot be used, or a level 2 that does not fit the layout it
// gives, is refused naming the file and what is wrong, before the textures are loaded.
TEST(CheckFiles, AHeaderOrLevelTwoThatCannotBeUsedIsRefusedNamingTheFault) {
  struct RefusalCase {
    const char* what;
    std::function<void(const std::string& dir)> damage;
    std::string first;                // the start of the box ("MAP", "L2", "O2" stand for the files)
    std::vector<std::string> naming;  // further texts of the box
    int steps;
  };
  // The inner lambda holds its own copy of the bytes, since the parameter is gone by the time a
  // case runs its damage.
  auto writeMap = [](std::vector<std::uint8_t> bytes) {
    return [bytes](const std::string& dir) { WriteBytes(dir + "/terrain/theater.map", bytes); };
  };
  std::vector<std::uint8_t> nanFeet = MapBytes(6, true, 1);
  // Little-endian 0x7FC00000, a quiet NaN, written over `feet`, the first four bytes.
  nanFeet[0] = 0x00, nanFeet[1] = 0x00, nanFeet[2] = 0xC0, nanFeet[3] = 0x7F;
  std::vector<std::uint8_t> zeroFeet = MapBytes(6, true, 1);
  zeroFeet[0] = zeroFeet[1] = zeroFeet[2] = zeroFeet[3] = 0;
  std::vector<std::uint8_t> negative = MapBytes(6, true, 1);
  // Sets the sign bit of the little-endian level count in bytes 16 to 19: 6 becomes -2147483642.
  negative[19] = 0x80;
  // Header faults stop at step 0, level-2 faults at step 1. The 12-byte offset table holds 12 / 4
  // = 3 entries, and no whole N gives N x N = 3.
  const std::vector<RefusalCase> cases = {
      {"an empty header", writeMap({}), "Bad map file MAP", {"feet", "0 bytes"}, 0},
      {"ten bytes", writeMap(std::vector<std::uint8_t>(10, 1)), "Bad map file MAP", {"extra2", "10 bytes"}, 0},
      {"a header cut inside the palette", writeMap(Cut(MapBytes(6, true, 1), 500)), "Bad map file MAP",
       {"palette"}, 0},
      {"a header cut inside the level table", writeMap(Cut(MapBytes(6, true, 1), 1060)), "Bad map file MAP",
       {"levelSizes", "1060 bytes"}, 0},
      {"a negative level count", writeMap(negative), "Bad map file MAP", {"levelCount"}, 0},
      {"feet NaN", writeMap(nanFeet), "Bad map file MAP", {"feet"}, 0},
      {"feet 0", writeMap(zeroFeet), "Bad map file MAP", {"feet"}, 0},
      {"a 7-byte header beside 9-byte levels", writeMap(MapBytes(6, false, 0)), "MAP gives the 7-byte",
       {"L2", "9-byte"}, 1},
      {"an offset table that is not square",
       [](const std::string& dir) { WriteBytes(dir + "/terrain/theater.o2", std::vector<std::uint8_t>(12, 0)); },
       "O2", {"12 bytes", "4 x N x N"}, 1},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    const std::string dir = MakeFixture(temp, 9);
    c.damage(dir);
    Checked result;
    RunChecks(dir, result);
    EXPECT_EQ(result.result, 0);
    EXPECT_TRUE(result.quit);
    ASSERT_EQ(result.shown.size(), 1u);
    auto fill = [&](std::string text) {
      for (auto [name, file] : {std::pair{"MAP", "terrain/theater.map"}, std::pair{"L2", "terrain/theater.l2"},
                                std::pair{"O2", "terrain/theater.o2"}})
        if (auto at = text.find(name); at != std::string::npos)
          text.replace(at, std::strlen(name), platform::JoinPathAlways(dir, file));
      return text;
    };
    const std::string& text = result.shown[0].text;
    // rfind from position 0 can only match at the very start, so this tests a prefix; the `naming`
    // parts may stand anywhere.
    EXPECT_EQ(text.rfind(fill(c.first), 0), 0u) << text;
    for (const std::string& part : c.naming) EXPECT_NE(text.find(fill(part)), std::string::npos) << part << "\n" << text;
    EXPECT_EQ(static_cast<int>(result.events.size()), 1 + c.steps);
    // Each refusal here comes before the texture archive's turn, so it must still be closed.
    EXPECT_FALSE(result.textures.archive.IsOpen());
  }
}

}  // namespace
}  // namespace lodforge
