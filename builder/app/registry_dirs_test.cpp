#include "builder/app/registry_dirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/system_abilities.h"
#include "platform/testing/temp_dir.h"
#include "platform/wine_registry.h"

namespace lodforge {
namespace {

using testing_support::TempDir;

void WriteText(const std::string& path, const std::string& text) {
  testing_support::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

TEST(ReadRegistryDirs, ReadsTheSimulatorsTheaterDirFromAWinePrefix) {
  TempDir prefix;
  const std::string prefixPath = prefix.Path().string();
  const platform::PathMapper toNative(prefixPath);
  platform::WineRegistry registry(prefixPath);

  // No system.reg at all.
  EXPECT_EQ(ReadRegistryDirs(registry, toNative).theaterDir, "");

  // The 32-bit view of a 64-bit prefix, a value name in other letter case, a Windows path.
  WriteText(prefix / "system.reg",
            "WINE REGISTRY Version 2\n\n"
            "[Software\\\\Wow6432Node\\\\Brightvale\\\\Vantor\\\\4.0] 1700000000\n"
            "\"TheaterDir\"=\"C:\\\\Games\\\\Vantor\\\\Terrdata\\\\Korea\"\n");
  // A Windows build opens the simulator's paths as they are.
  EXPECT_EQ(ReadRegistryDirs(registry, toNative).theaterDir,
            testing_support::kWindows ? "C:\\Games\\Vantor\\Terrdata\\Korea"
                                      : prefixPath + "/dosdevices/c:/Games/Vantor/Terrdata/Korea");

  // Another product's key or another value name is not ours.
  WriteText(prefix / "system.reg",
            "[Software\\\\Brightvale\\\\Vantor\\\\3.0] 1\n\"theaterDir\"=\"C:\\\\old\"\n"
            "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1\n\"baseDir\"=\"C:\\\\base\"\n");
  EXPECT_EQ(ReadRegistryDirs(registry, toNative).theaterDir, "");

  // An empty value counts as none.
  WriteText(prefix / "system.reg", "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1\n\"theaterDir\"=\"\"\n");
  EXPECT_EQ(ReadRegistryDirs(registry, toNative).theaterDir, "");
}

TEST(ReadRegistryDirs, SaysWhichFileLackedTheValueOrWhichCaseVariantItTook) {
  // The prefix's drives and the folders found whatever their case are Linux's side of Wine.
  if (testing_support::kWindows) GTEST_SKIP() << "a Windows build opens no Wine prefix's drives";
  TempDir prefix;
  const std::string prefixPath = prefix.Path().string();
  const std::string drive = prefixPath + "/dosdevices/c:";
  for (const char* dir : {"Sim/KOREA", "Sim/korea", "Other/korea"})
    std::filesystem::create_directories(drive + "/" + dir);
  const std::string missing = "Read " + prefixPath +
                              "/system.reg: no value theaterDir under key Software\\Brightvale\\Vantor\\4.0.";
  const struct {
    const char* what;
    const char* reg;  // the value's line under the simulator's key, or nullptr for no file
    std::string theaterDir;
    std::vector<platform::PathNote> notes;
  } cases[] = {
      {"no system.reg", nullptr, "", {{"", missing}}},
      {"no value", "\"baseDir\"=\"C:\\\\Sim\"", "", {{"", missing}}},
      {"an empty value", "\"theaterDir\"=\"\"", "", {{"", missing}}},
      {"one folder in another case", "\"theaterDir\"=\"C:\\\\other\\\\Korea\"", drive + "/Other/korea", {}},
      {"two case variants", "\"theaterDir\"=\"C:\\\\sim\\\\Korea\"", drive + "/Sim/KOREA",
       {{drive + "/Sim/KOREA", drive + "/Sim/Korea: both KOREA and korea exist; using KOREA"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(prefix / "system.reg");
    if (c.reg != nullptr)
      WriteText(prefix / "system.reg", std::string("[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1\n") + c.reg + "\n");
    platform::WineRegistry registry(prefixPath);
    const RegistryDirs dirs = ReadRegistryDirs(registry, platform::PathMapper(prefixPath));
    EXPECT_EQ(dirs.theaterDir, c.theaterDir);
    ASSERT_EQ(dirs.notes.size(), c.notes.size());
    for (std::size_t i = 0; i < c.notes.size(); ++i) {
      EXPECT_EQ(dirs.notes[i].path, c.notes[i].path);
      EXPECT_EQ(dirs.notes[i].text, c.notes[i].text);
    }
  }
}

}  // namespace
}  // namespace lodforge
