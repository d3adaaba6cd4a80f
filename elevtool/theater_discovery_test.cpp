/*
 * Runs theater discovery against a temporary directory that stands for a Wine prefix and compares
 * the directory, sizes, completed settings and notes it returns. The tests put values in a
 * registry held in memory, write definition or offset files below the prefix where a case needs
 * them, and then call the fixture's helpers, which build a fresh path mapper for each run.
 * Registry and prefix are shared by all runs of one test, so both must be filled before discovery
 * is called, and files written by one loop pass are still there in the next. Settings go in by
 * reference, which is how completed names and paths come back.
 */
#include "elevtool/theater_discovery.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "platform/wine_registry.h"

namespace elevtool {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

// The current theater's name and the base directory lie in two different subkeys of one base key,
// so a test can change the first and keep the second.
constexpr const char* kCurrentKey = "Software\\Brightvale\\Vantor\\4.0";
constexpr const char* kBaseDirKey = "Software\\Brightvale\\Vantor\\Vantor";
constexpr const char* kLaterBaseDirKey = "Software\\Tallowmere\\Corvanta\\Vantor";

// A Wine prefix whose registry says the simulator lies in C:\Sim.
class DiscoveryTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so every test starts with just this value and
  // none sees what another test set.
  DiscoveryTest() { registry.Set(kBaseDirKey, "baseDir", "C:\\Sim"); }
  // A skip issued in SetUp keeps the test body from running; issued in a helper called by a test,
  // it would only leave that helper.
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "these are the Wine prefix's paths; on Windows the registry's paths open as written";
#endif
  }

  // Native form of a path under C:\Sim.
  std::string Sim(const std::string& rest) const { return prefix.Path().string() + "/dosdevices/c:/Sim" + rest; }
  // The text is written byte for byte, so carriage returns and a missing last line break reach the
  // .tdf reader unchanged.
  void WriteText(const std::string& nativePath, const std::string& text) {
    WriteBytes(nativePath, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  // Only the length of the file matters to the cases here; its content is all zero bytes.
  void WriteOffsetFile(const std::string& theaterDir, std::size_t bytes) {
    WriteBytes(theaterDir + "/terrain/theater.o2", std::vector<std::uint8_t>(bytes, 0));
  }
  // The environment refers to the fixture's registry, so values set just before the call are seen.
  // The current directory is a made-up path that shows up in a result only where a bare userFile
  // is completed.
  DiscoveredTheater Discover(RunSettings& settings) {
    DiscoveryEnvironment environment{registry, platform::PathMapper(prefix.Path().string()), "/work/current"};
    return DiscoverTheater(settings, environment);
  }
  // For tests that look only at the returned theater; the completed settings are dropped. Loops
  // rely on a later call replacing the name an earlier one set.
  DiscoveredTheater DiscoverCurrent(const std::string& name) {
    registry.Set(kCurrentKey, "curTheater", name);
    RunSettings settings;
    return Discover(settings);
  }

  TempDir prefix;
  platform::MapRegistry registry;
};

// No .tdf file exists, so the path is the base directory, terrdata and the theater's name. No
// offset file exists either, so the size comes from the name: 64 blocks, and 64 x 16 = 1024 posts.
TEST_F(DiscoveryTest, WithoutDefinitionFileTheTheaterLiesUnderTerrdata) {
  DiscoveredTheater found = DiscoverCurrent("Korea");
  EXPECT_EQ(found.theaterDir, Sim("/terrdata/Korea"));
  EXPECT_TRUE(found.koreaTheater);
  EXPECT_FALSE(found.addonTheater);
  EXPECT_EQ(found.geometry.level2Blocks, 64);
  EXPECT_EQ(found.geometry.level2Posts, 1024);
  // The current level starts out with the sizes of level 2.
  EXPECT_EQ(found.geometry.levelBlocks, 64);
  EXPECT_EQ(found.geometry.levelPosts, 1024);
  EXPECT_EQ(found.geometry.postsPerBlock, 16);
}

// Each pass overwrites the same Korea.tdf. A definition file that is present but names no
// directory gives an empty theaterDir, not the terrdata/Korea path used when the file is missing.
TEST_F(DiscoveryTest, DefinitionFileNamesTheTerrainDirectory) {
  struct Case {
    std::string tdf;
    std::string theaterDir;  // under C:\Sim, empty for none
  };
  // The cases cover letter case, both line endings, a last line without one, and a 300-character
  // line that must not hide the terraindir line after it.
  const std::vector<Case> cases = {
      {"name Korea\nterraindir terrdata\\korea\nother x\n", "/terrdata/korea"},
      {"TerrainDir terrdata\\korea\r\n", "/terrdata/korea"},
      {"terraindir terrdata\\korea", "/terrdata/korea"},  // last line without a break keeps its last letter
      {"terraindirectory add\\on\n", "/add/on"},         // the word is compared by its first letters
      {"terraindir\n", ""},                               // no blank: no directory
      {"texturedir x\n", ""},                             // no terraindir line
      {std::string(300, 'x') + "\nterraindir long\\line\\before\n", "/long/line/before"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tdf);
    WriteText(Sim("/terrdata/theaterdefinition/Korea.tdf"), c.tdf);
    DiscoveredTheater found = DiscoverCurrent("Korea");
    EXPECT_EQ(found.theaterDir, c.theaterDir.empty() ? "" : Sim(c.theaterDir));
  }
}

TEST_F(DiscoveryTest, LevelTwoSizeFromTheOffsetFile) {
  struct Case {
    std::size_t bytes;
    std::int32_t blocks;
  };
  // The sizes expected are the whole part of the square root of the number of four-byte entries:
  // 16384 / 4 = 4096 gives 64, and 16388 / 4 = 4097 still gives 64. Three bytes hold no whole
  // entry and give 0, not the default by name, because the file exists.
  for (const Case& c : std::vector<Case>{{16384, 64}, {65536, 128}, {16388, 64}, {4, 1}, {3, 0}}) {
    SCOPED_TRACE(c.bytes);
    WriteOffsetFile(Sim("/terrdata/Korea"), c.bytes);
    DiscoveredTheater found = DiscoverCurrent("Korea");
    EXPECT_EQ(found.geometry.level2Blocks, c.blocks);
    EXPECT_EQ(found.geometry.level2Posts, c.blocks * 16);
    EXPECT_EQ(found.geometry.levelPosts, c.blocks * 16);
    EXPECT_FALSE(found.koreaTheater);  // only set when the file is missing
  }
}

TEST_F(DiscoveryTest, SizeDefaultsByNameWhenTheOffsetFileIsMissing) {
  struct Case {
    std::string name;
    std::int32_t blocks;
    bool korea;
  };
  // Names are matched by their beginning without regard to case, so ICELANDIC and "korea kto"
  // count. Balkans matches nothing and gets the same 64 blocks as Korea, but not the Korea flag.
  const std::vector<Case> cases = {
      {"Iceland", 128, false}, {"ICELANDIC", 128, false}, {"sandreef", 128, false},
      {"SandReef Storm", 128, false}, {"Korea", 64, true}, {"korea kto", 64, true},
      {"Balkans", 64, false}, {"Operation Dunes", 128, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiscoveredTheater found = DiscoverCurrent(c.name);
    EXPECT_EQ(found.geometry.level2Blocks, c.blocks);
    EXPECT_EQ(found.geometry.level2Posts, c.blocks * 16);
    EXPECT_EQ(found.koreaTheater, c.korea);
  }
}

// The .tdf file is a decoy: its terrdata\dunes must not win over the add-on directory. The
// lower-case name also shows that "Operation" is recognised in either case.
TEST_F(DiscoveryTest, AddOnTheaterUsesTheAddOnDirectoryEvenWithADefinitionFile) {
  WriteText(Sim("/terrdata/theaterdefinition/operation dunes.tdf"), "terraindir terrdata\\dunes\n");
  DiscoveredTheater found = DiscoverCurrent("operation dunes");
  EXPECT_TRUE(found.addonTheater);
  EXPECT_EQ(found.theaterDir, Sim("/DuneveilTheaterAddon/terrdata"));
  EXPECT_EQ(found.geometry.level2Blocks, 128);
}

// Korea under the other edition's key must not be picked up. With the name left empty, the path
// ends right after "terrdata/".
TEST_F(DiscoveryTest, LaterEditionReadsItsOwnKeyAndNoCurrentTheater) {
  registry.Set(kCurrentKey, "curTheater", "Korea");
  registry.Set(kLaterBaseDirKey, "baseDir", "D:\\Later");
  RunSettings settings;
  settings.laterEdition = true;
  DiscoveredTheater found = Discover(settings);
  EXPECT_EQ(settings.theaterName, "");
  EXPECT_EQ(found.theaterDir, prefix.Path().string() + "/dosdevices/d:/Later/terrdata/");
}

// The two names give different default sizes, 64 for Balkans and 128 for Iceland, so the block
// count tells which one was used. The directory does not exist in the prefix, so its spelling
// stays as given.
TEST_F(DiscoveryTest, OverrideTakesItsDirectoryAndNameAndReadsNoCurrentTheater) {
  registry.Set(kCurrentKey, "curTheater", "Balkans");
  RunSettings settings;
  settings.theaterOverride = true;
  settings.theaterName = "Iceland";
  settings.overrideDirectory = "C:\\sim\\terrdata\\korea";
  DiscoveredTheater found = Discover(settings);
  EXPECT_EQ(settings.theaterName, "Iceland");
  EXPECT_EQ(found.theaterDir, prefix.Path().string() + "/dosdevices/c:/sim/terrdata/korea");
  EXPECT_EQ(found.geometry.level2Blocks, 128);  // by the name: no offset file there
}

// A name of 70 characters is cut to its first 63. Trailing blanks must go before the name is used,
// or they would end up in the directory path as well.
TEST_F(DiscoveryTest, CurrentTheaterNameIsCutAndLosesTrailingBlanks) {
  registry.Set(kCurrentKey, "curTheater", std::string(70, 'k'));
  RunSettings longName;
  Discover(longName);
  EXPECT_EQ(longName.theaterName, std::string(63, 'k'));

  registry.Set(kCurrentKey, "curTheater", "Korea  ");
  RunSettings blanks;
  DiscoveredTheater found = Discover(blanks);
  EXPECT_EQ(blanks.theaterName, "Korea");
  EXPECT_EQ(found.theaterDir, Sim("/terrdata/Korea"));
}

TEST_F(DiscoveryTest, MissingRegistryValuesLeaveTextsEmpty) {
  // A separate registry is needed because the fixture's own already holds a base directory. With
  // base and name both empty, only "/terrdata/" is left of the path.
  platform::MapRegistry empty;
  RunSettings settings;
  DiscoveryEnvironment environment{empty, platform::PathMapper(prefix.Path().string()), "/work/current"};
  DiscoveredTheater found = DiscoverTheater(settings, environment);
  EXPECT_EQ(settings.theaterName, "");
  EXPECT_EQ(found.theaterDir, "/terrdata/");
  EXPECT_EQ(found.geometry.level2Blocks, 64);
}

TEST_F(DiscoveryTest, UserAndMapFilesBecomeReadyToOpen) {
  struct Case {
    std::string userFile;
    std::string expected;
    // Cases that give only the first two texts use this map file, so mapFile is checked in every
    // pass.
    std::string mapFile = "C:\\maps\\area.ded";
    std::string expectedMap = "/maps/area.ded";  // below the drive
  };
  const std::string drive = prefix.Path().string() + "/dosdevices/c:";
  // Letter case can only be matched against directories that exist; these let C:\MAPS resolve to
  // maps and ELEV/korea to Elev/Korea.
  std::filesystem::create_directories(drive + "/maps");
  std::filesystem::create_directories(drive + "/Elev/Korea");
  const std::vector<Case> cases = {
      {"saved.dat", "/work/current/saved.dat"},
      {"maps\\saved.dat", "maps/saved.dat"},  // holds a backslash: left relative
      {"C:\\maps\\saved.dat", drive + "/maps/saved.dat"},
      {"C:\\MAPS\\saved.dat", drive + "/maps/saved.dat"},
      {"/home/u/saved.dat", "/home/u/saved.dat"},
      {"", ""},
      // Paths of this system are found from the root as Wine finds drive paths.
      {drive + "/ELEV/korea/saved.dat", drive + "/Elev/Korea/saved.dat", drive + "/elev/KOREA/n.ded",
       "/Elev/Korea/n.ded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userFile);
    RunSettings settings;
    settings.userFile = c.userFile;
    settings.mapFile = c.mapFile;
    Discover(settings);
    EXPECT_EQ(settings.userFile, c.expected);
    EXPECT_EQ(settings.mapFile, drive + c.expectedMap);
  }
}

// Needs a file system that tells upper from lower case, since each of three path levels gets two
// spellings. The map file meets the first two pairs, so the theater's path, resolved later, may
// add only the Korea note.
TEST_F(DiscoveryTest, KeepsEveryCaseNoteInOrderEachOnce) {
  const std::string drive = prefix.Path().string() + "/dosdevices/c:";
  for (const char* dir : {"Sim/terrdata/Korea", "Sim/terrdata/KOREA", "Sim/TerrData", "SIM"})
    std::filesystem::create_directories(drive + "/" + dir);
  registry.Set(kCurrentKey, "curTheater", "Korea");
  RunSettings settings;
  settings.mapFile = "C:\\Sim\\terrdata\\area.ded";  // met first, with the same two notes
  DiscoveredTheater found = Discover(settings);
  EXPECT_EQ(found.theaterDir, Sim("/terrdata/Korea"));
  const std::vector<platform::PathNote> expected = {
      {drive + "/Sim", drive + "/Sim: both Sim and SIM exist; using Sim"},
      {drive + "/Sim/terrdata", drive + "/Sim/terrdata: both terrdata and TerrData exist; using terrdata"},
      {drive + "/Sim/terrdata/Korea", drive + "/Sim/terrdata/Korea: both Korea and KOREA exist; using Korea"},
  };
  EXPECT_EQ(found.caseNotes, expected);
  // The base directory is set, so DiscoveryNotes has nothing to add to the case notes.
  EXPECT_FALSE(found.missingValue);
  EXPECT_EQ(DiscoveryNotes(found), expected);
}

TEST_F(DiscoveryTest, AMissingBaseDirectoryIsNamedAfterTheCaseNotes) {
  const std::string drive = prefix.Path().string() + "/dosdevices/c:";
  for (const char* dir : {"saves", "SAVES"}) std::filesystem::create_directories(drive + "/" + dir);
  // This registry reads from a file, so a missing value can be reported with its source; the file
  // itself does not exist.
  platform::WineRegistry wine(prefix.Path().string());  // no system.reg at all
  RunSettings settings;
  settings.updateMode = true;
  // "Saves" matches neither directory exactly. The note carries the path chosen, SAVES, while its
  // text starts with the path as asked for.
  settings.userFile = "C:\\Saves\\l0.dat";
  DiscoveryEnvironment environment{wine, platform::PathMapper(prefix.Path().string()), "/work/current"};
  DiscoveredTheater found = DiscoverTheater(settings, environment);
  EXPECT_EQ(settings.userFile, drive + "/SAVES/l0.dat");
  EXPECT_EQ(found.theaterDir, "/terrdata/");
  // The lines below dereference the optional, so the test has to stop here when it is empty.
  ASSERT_TRUE(found.missingValue);
  EXPECT_EQ(found.missingValue->source, prefix.Path().string() + "/system.reg");
  EXPECT_EQ(found.missingValue->key, kBaseDirKey);
  EXPECT_EQ(found.missingValue->name, "baseDir");
  const std::vector<platform::PathNote> expected = {
      {drive + "/SAVES", drive + "/Saves: both SAVES and saves exist; using SAVES"},
      {"/terrdata/", "Read " + prefix.Path().string() + "/system.reg: no value baseDir under key " + kBaseDirKey + "."},
  };
  EXPECT_EQ(DiscoveryNotes(found), expected);
}

// With nativePaths set, even the bare userFile is not joined to the current directory, and an
// override that looks like a drive path stays as typed. The last case shows that the registry's
// theater still goes through the mapper.
TEST_F(DiscoveryTest, NativePathsAreOpenedAsGivenAndOnlyTheRegistrysAreMapped) {
  // Paths that the Wine mapping would change: a drive letter, backslashes, a bare name.
  const struct {
    const char* what;
    bool override;
    std::string directory;
    std::string expectedDir;  // empty: the registry's theater, mapped
  } cases[] = {
      {"a relative --theater", true, "maps/theater", "maps/theater"},
      {"a --theater that looks like a drive path", true, "C:\\sim\\korea", "C:\\sim\\korea"},
      {"the registry's theater", false, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    registry.Set(kCurrentKey, "curTheater", "Korea");
    RunSettings settings;
    settings.nativePaths = true;
    settings.theaterOverride = c.override;
    settings.overrideDirectory = c.directory;
    settings.userFile = "saved.dat";
    settings.mapFile = "C:\\maps\\area.ded";
    DiscoveredTheater found = Discover(settings);
    EXPECT_EQ(settings.userFile, "saved.dat");
    EXPECT_EQ(settings.mapFile, "C:\\maps\\area.ded");
    EXPECT_EQ(found.theaterDir, c.override ? c.expectedDir : Sim("/terrdata/Korea"));
  }
}

}  // namespace
}  // namespace elevtool
