/*
 * Checks the way from an edition to an installation path: cutting the value path, reading the
 * registry, mapping the result and reporting failures. A MapRegistry filled by each test stands in
 * for the real registry, and boxes are collected in RecordingMessages for comparison. Most
 * expectations differ by platform only in the mapping step, so the Linux directory lookup has a
 * test of its own, which builds a small prefix on disk.
 */
#include "listupdate/install_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/recording.h"
#include "platform/testing/system_abilities.h"
#include "platform/testing/temp_dir.h"

namespace listupdate {
namespace {

using platform::MessageIcon;

// Expected native paths start with this prefix: "D:\Corvanta" becomes "/p/dosdevices/d:/Corvanta",
// with the drive letter in lower case and the slashes turned.
const platform::PathMapper kMapped("/p");

TEST(SplitValuePath, CutsRootKeyAndName) {
  auto parts = SplitValuePath("HKEY_LOCAL_MACHINE\\SOFTWARE\\Tallowmere\\Corvanta\\Vantor\\baseDir");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->root, "HKEY_LOCAL_MACHINE");
  EXPECT_EQ(parts->key, "SOFTWARE\\Tallowmere\\Corvanta\\Vantor");
  EXPECT_EQ(parts->name, "baseDir");

  // The shortest usable path: one backslash serves as the end of the root and the start of the
  // name, which leaves the key empty.
  parts = SplitValuePath("HKLM\\baseDir");
  ASSERT_TRUE(parts);
  EXPECT_EQ(parts->key, "");
  EXPECT_EQ(parts->name, "baseDir");

  // Without a backslash there is no value name to read, so the result is empty rather than a root
  // with blank parts.
  EXPECT_FALSE(SplitValuePath("HKLM"));
}

TEST(GetInstallPath, ReadsTheEditionsValueAndMapsIt) {
  const struct {
    const char* edition;
    const char* key;
    const char* value;
    const char* native;
  } cases[] = {
      {"TS", "SOFTWARE\\Tallowmere\\Corvanta\\Vantor", "D:\\Corvanta", "/p/dosdevices/d:/Corvanta"},
      {"V4", "SOFTWARE\\Brightvale\\Vantor\\4.0", "C:\\Games\\Vantor", "/p/dosdevices/c:/Games/Vantor"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    platform::MapRegistry registry;
    // Keys are stored without the root, since RWDReg checks the root and then passes just key and
    // name to the registry.
    registry.Set(c.key, "baseDir", c.value);
    // The other edition's key must not be the one read.
    registry.Set("SOFTWARE\\Unrelated", "baseDir", "X:\\");
    platform::RecordingMessages messages;
    UpdaterState state;
    state.edition = c.edition;
    EXPECT_TRUE(GetInstallPath(state, registry, messages, kMapped));
    // registry_value keeps the path as the registry holds it; the mapping shows up in install_path
    // alone.
    EXPECT_EQ(state.registry_value, c.value);
    // Windows reads the value's path as it stands; Linux maps it into the prefix.
    EXPECT_EQ(state.install_path, testing_support::kWindows ? c.value : c.native);
    EXPECT_TRUE(messages.shown.empty());
  }
}

#ifndef _WIN32
// Linux only: a Wine prefix's own paths; Windows opens the path as it stands and its file
// systems ignore case themselves (path_mapper_win32.cpp).
TEST(GetInstallPath, FindsThePathAsWineDoesAndGivesTheMappersNotes) {
  testing_support::TempDir prefix;
  const std::string drive = prefix / "dosdevices/c:";
  // Two spellings at two levels, so a lookup can be ambiguous at the drive, inside "Games", or at
  // both. "GAMES" stays empty and "corvanta" has no rival, which makes it the case without a note.
  for (const char* dir : {"Games/Vantor", "Games/VANTOR", "GAMES", "corvanta"})
    std::filesystem::create_directories(drive + "/" + dir);
  const platform::PathMapper toNative(prefix.Path().string());
  const struct {
    const char* value;
    std::string native;
    std::vector<std::string> notes;
  } cases[] = {
      {"C:\\CORVANTA", drive + "/corvanta", {}},
      {"C:\\Games\\Vantor", drive + "/Games/Vantor",
       {drive + "/Games: both Games and GAMES exist; using Games",
        drive + "/Games/Vantor: both Vantor and VANTOR exist; using Vantor"}},
      {"C:\\games\\vantor", drive + "/GAMES/vantor", {drive + "/games: both GAMES and Games exist; using GAMES"}},
      {"C:\\Games\\vantor", drive + "/Games/VANTOR",
       {drive + "/Games: both Games and GAMES exist; using Games",
        drive + "/Games/vantor: both VANTOR and Vantor exist; using VANTOR"}},
  };
  // An exact spelling wins but still leaves a note when a variant exists. For "C:\games\vantor"
  // neither spelling is exact and GAMES is taken; it is empty, so "vantor" stays as written and
  // the Vantor directories under Games are not reached.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    platform::MapRegistry registry;
    registry.Set("SOFTWARE\\Brightvale\\Vantor\\4.0", "baseDir", c.value);
    platform::RecordingMessages messages;
    UpdaterState state;
    state.edition = "V4";
    std::vector<platform::PathNote> notes;
    EXPECT_TRUE(GetInstallPath(state, registry, messages, toNative, &notes));
    EXPECT_EQ(state.install_path, c.native);
    // The texts are compared as a list, so the order counts too: the note on the outer directory
    // comes before the one on the inner.
    std::vector<std::string> texts;
    for (const platform::PathNote& note : notes) texts.push_back(note.text);
    EXPECT_EQ(texts, c.notes);
    EXPECT_TRUE(messages.shown.empty());
  }
}

#endif  // _WIN32

TEST(GetInstallPath, MissingOrEmptyValueEndsWithTheEditionsMessage) {
  const struct {
    const char* edition;
    bool present;  // present but empty, or absent
    const char* text;
  } cases[] = {
      {"TS", false, "Tessaline registry entry not found! Is TS installed?   "},
      {"TS", true, "Tessaline registry entry not found! Is TS installed?   "},
      {"V4", false, "Vantor4 registry entry not found! Is V4 installed?   "},
      {"V4", true, "Vantor4 registry entry not found! Is V4 installed?   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + (c.present ? " empty" : " absent"));
    platform::MapRegistry registry;
    // In the "present" rows both keys hold an empty value; in the "absent" rows the edition's own
    // key is missing and the other edition's key holds a usable path, which must be ignored.
    if (c.present) {
      registry.Set("SOFTWARE\\Tallowmere\\Corvanta\\Vantor", "baseDir", "");
      registry.Set("SOFTWARE\\Brightvale\\Vantor\\4.0", "baseDir", "");
    }
    // A value under the other edition's key does not help.
    registry.Set(std::string(c.edition) == "TS" ? "SOFTWARE\\Brightvale\\Vantor\\4.0"
                                                : "SOFTWARE\\Tallowmere\\Corvanta\\Vantor",
                 "baseDir", c.present ? "" : "C:\\Other");
    platform::RecordingMessages messages;
    UpdaterState state;
    state.edition = c.edition;
    // A value from an earlier read must not be taken for the installation path.
    state.registry_value = "stale";
    EXPECT_FALSE(GetInstallPath(state, registry, messages, kMapped));
    // On failure install_path is not assigned, so it keeps the empty value of a new state.
    EXPECT_EQ(state.install_path, "");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    // The comparison is exact, so it also relies on MapRegistry giving an empty Source();
    // otherwise a second line naming the missing value would follow the text.
    EXPECT_EQ(messages.shown[0].text, c.text);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  }
}

TEST(RWDReg, ReadsByFullPathAndReportsAnUnreachableKey) {
  platform::MapRegistry registry;
  registry.Set("Software\\Maker", "dir", "C:\\Maker");
  platform::RecordingMessages messages;
  UpdaterState state;

  // Both spellings of the root are used, the short one here and the long one below, and both must
  // reach the same keys.
  RWDReg(state, registry, messages, "HKLM\\Software\\Maker\\dir", "", 1);
  EXPECT_EQ(state.registry_value, "C:\\Maker");
  RWDReg(state, registry, messages, "HKEY_LOCAL_MACHINE\\Software\\Maker\\missing", "", 1);
  EXPECT_EQ(state.registry_value, "");  // a missing value reads as empty
  EXPECT_TRUE(messages.shown.empty());

  // A marker value: modes 2 and 0 return before the path is even split, so neither the registry
  // nor this field may change.
  state.registry_value = "kept";
  RWDReg(state, registry, messages, "HKLM\\Software\\Maker\\dir", "new", 2);  // no writes here
  RWDReg(state, registry, messages, "HKLM\\Software\\Maker\\dir", "", 0);
  EXPECT_EQ(state.registry_value, "kept");
  EXPECT_TRUE(messages.shown.empty());

  RWDReg(state, registry, messages, "HKEY_NOWHERE\\Software\\Maker\\dir", "", 1);
  // A rejected root shows its box and returns before the assignment, so the old value stays. This
  // differs from a missing value, which empties the field.
  EXPECT_EQ(state.registry_value, "kept");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "Error - Invalid Key");
  EXPECT_EQ(messages.shown[0].text, "The Key (HKEY_NOWHERE\\Software\\Maker\\dir) is invalid.");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
}

}  // namespace
}  // namespace listupdate
