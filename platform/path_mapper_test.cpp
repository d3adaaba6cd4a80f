/*
 * Checks the mapping against directory trees made in temporary prefixes, because the lookup reads
 * the real disk; cases about the form of a path use invented prefixes. CasePrefix builds a drive
 * c: from a list of directories, and expected paths and notes are written relative to its Drive().
 * Trees with names such as Sim and SIM need a filesystem that keeps case variants apart.
 */
#include "platform/path_mapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "platform/wine_registry.h"

namespace platform {
namespace {

TEST(PathMapper, MapsWindowsPathsThroughDosdevices) {
  const PathMapper paths("/p");
  // Nothing has to exist under /p: names that match no entry stay as written.
  EXPECT_EQ(paths.Native("C:\\Games\\Vantor"), "/p/dosdevices/c:/Games/Vantor");
  EXPECT_EQ(paths.Native("d:\\"), "/p/dosdevices/d:/");
  // A bare drive gets no slash, unlike "d:\\" above.
  EXPECT_EQ(paths.Native("E:"), "/p/dosdevices/e:");
  EXPECT_EQ(paths.Native("Theaters\\Korea"), "Theaters/Korea");
  EXPECT_EQ(paths.Native("/already/native"), "/already/native");
}

TEST(PathMapper, ThisSystemsMapperLeadsIntoWineprefix) {
  const char* old = std::getenv("WINEPREFIX");
  // Copied before setenv, which may invalidate the text `old` points to; afterwards `old` is only
  // compared with null.
  const std::string saved = old != nullptr ? old : "";
  ::setenv("WINEPREFIX", "/prefix/of/test", 1);
  EXPECT_EQ(PathMapper(WinePrefix()).Native("C:\\Sim"), "/prefix/of/test/dosdevices/c:/Sim");
  if (old != nullptr)
    ::setenv("WINEPREFIX", saved.c_str(), 1);
  else
    ::unsetenv("WINEPREFIX");
}

// A prefix whose drive c: holds `dirs` (slash paths below it), each made as written.
struct CasePrefix {
  testing_support::TempDir prefix;
  explicit CasePrefix(const std::vector<std::string>& dirs) {
    // create_directories makes missing parents and accepts existing ones, so "Sim/korea" and
    // "Sim/Korea" share one Sim.
    for (const std::string& dir : dirs) std::filesystem::create_directories(prefix / ("dosdevices/c:/" + dir));
  }
  std::string Drive() const { return prefix / "dosdevices/c:"; }
};

TEST(PathMapper, ResolvesEachComponentAsWineDoes) {
  struct Case {
    const char* what;
    std::vector<std::string> dirs;
    const char* windowsPath;
    const char* expected;  // below the drive link
    const char* note;      // expected note below the drive link, or "" for none
  };
  // Byte order puts capitals first: KOREA, Korea, korea. In "missing middle" Sim becomes sim, but
  // Terrdata matches nothing, so Korea after it stays as written although a korea exists under
  // other.
  const std::vector<Case> cases = {
      {"exact names", {"Sim/terrdata/Korea"}, "C:\\Sim\\terrdata\\Korea", "/Sim/terrdata/Korea", ""},
      {"only another case", {"sim/TerrData/korea"}, "C:\\Sim\\terrdata\\Korea", "/sim/TerrData/korea", ""},
      {"exact among variants", {"Sim/korea", "Sim/Korea", "Sim/KOREA"}, "C:\\Sim\\Korea", "/Sim/Korea",
       "/Sim/Korea: both Korea and KOREA exist; using Korea"},
      {"first sorted without exact", {"Sim/korea", "Sim/KoreA"}, "C:\\Sim\\KOREA", "/Sim/KoreA",
       "/Sim/KOREA: both KoreA and korea exist; using KoreA"},
      {"missing middle", {"sim/other/korea"}, "C:\\Sim\\Terrdata\\Korea", "/sim/Terrdata/Korea", ""},
      {"trailing separator", {"sim"}, "C:\\Sim\\", "/sim/", ""},
      {"file at the end", {"sim/theaterdefinition"}, "c:\\SIM\\TheaterDefinition\\korea.TDF",
       "/sim/theaterdefinition/korea.TDF", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CasePrefix wine(c.dirs);
    std::vector<PathNote> notes;
    EXPECT_EQ(PathMapper(wine.prefix.Path().string()).Native(c.windowsPath, &notes), wine.Drive() + c.expected);
    if (*c.note == '\0') {
      EXPECT_TRUE(notes.empty());
    } else {
      // ASSERT rather than EXPECT, since notes[0] is read next.
      ASSERT_EQ(notes.size(), 1u);
      EXPECT_EQ(notes[0].text, wine.Drive() + c.note);
      // The note is about the path taken, up to the name it chose.
      EXPECT_EQ((wine.Drive() + c.expected).rfind(notes[0].path, 0), 0u) << notes[0].path;
    }
  }
}

TEST(PathMapper, GathersEveryCaseNoteInOrderEachOnce) {
  // Two names with case variants in one path, then the same path again and another one.
  CasePrefix wine({"SIM/Korea", "SIM/KOREA", "Sim/x", "Maps/a", "maps/a"});
  const PathMapper paths(wine.prefix.Path().string());
  std::vector<PathNote> notes;
  EXPECT_EQ(paths.Native("C:\\sim\\korea", &notes), wine.Drive() + "/SIM/KOREA");
  // Passes the same two names again, which must add no note; terrain does not exist and is kept.
  EXPECT_EQ(paths.Native("C:\\sim\\korea\\terrain", &notes), wine.Drive() + "/SIM/KOREA/terrain");
  // The exact name maps is taken, yet Maps beside it still earns a note. A becomes a without one,
  // as only one entry matches.
  EXPECT_EQ(paths.NativeFromRoot(wine.Drive() + "/maps/A", &notes), wine.Drive() + "/maps/a");
  const std::string c = wine.Drive();
  // Each text gives the name as it was asked for, below parents already resolved; each path ends
  // in the name taken. Hence /SIM/korea in the second text but /SIM/KOREA in its path.
  const std::vector<PathNote> expected = {
      {c + "/SIM", c + "/sim: both SIM and Sim exist; using SIM"},
      {c + "/SIM/KOREA", c + "/SIM/korea: both KOREA and Korea exist; using KOREA"},
      {c + "/maps", c + "/maps: both maps and Maps exist; using maps"},
  };
  EXPECT_EQ(notes, expected);
}

TEST(PathMapper, ResolvesANativeDirectoryFromTheRoot) {
  CasePrefix wine({"Mine/korea"});
  const PathMapper paths("/elsewhere");
  const std::string typed = wine.Drive() + "/MINE/Korea";
  EXPECT_EQ(paths.NativeFromRoot(typed), wine.Drive() + "/Mine/korea");
  // Native does not look up a path without a drive, so the typed case stays; only NativeFromRoot
  // corrects it.
  EXPECT_EQ(paths.Native(typed), typed);
  EXPECT_EQ(paths.NativeFromRoot("relative\\Dir"), "relative/Dir");
  EXPECT_EQ(paths.NativeFromRoot("C:\\Sim"), "/elsewhere/dosdevices/c:/Sim");
}

TEST(PathMapper, LeavesTheDriveLinkAsWineMakesIt) {
  testing_support::TempDir prefix;
  // Only an upper-case C: exists. The mapper still writes c: and, finding no such directory to
  // list, leaves Sim as it is.
  std::filesystem::create_directories(prefix / "dosdevices/C:/Sim");
  EXPECT_EQ(PathMapper(prefix.Path().string()).Native("C:\\Sim"), prefix / "dosdevices/c:/Sim");
}

TEST(PathMapper, ResolvesThroughTheDriveSymlink) {
  testing_support::TempDir prefix;
  std::filesystem::create_directories(prefix / "drive_c/sim");
  std::filesystem::create_directories(prefix / "dosdevices");
  // A relative link target is read from the link's own directory, so this leads to drive_c in the
  // prefix. The result keeps the link's name, not its target.
  std::filesystem::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
  EXPECT_EQ(PathMapper(prefix.Path().string()).Native("C:\\Sim"), prefix / "dosdevices/c:/sim");
}

}  // namespace
}  // namespace platform
