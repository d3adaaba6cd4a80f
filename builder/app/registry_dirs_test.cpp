#include "builder/app/registry_dirs.h"

#include <gtest/gtest.h>

#include <string>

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
  EXPECT_EQ(ReadRegistryDirs(registry, toNative), "");

  // The 32-bit view of a 64-bit prefix, a value name in other letter case, a Windows path.
  WriteText(prefix / "system.reg",
            "WINE REGISTRY Version 2\n\n"
            "[Software\\\\Wow6432Node\\\\Brightvale\\\\Vantor\\\\4.0] 1700000000\n"
            "\"TheaterDir\"=\"C:\\\\Games\\\\Vantor\\\\Terrdata\\\\Korea\"\n");
  EXPECT_EQ(ReadRegistryDirs(registry, toNative), prefixPath + "/dosdevices/c:/Games/Vantor/Terrdata/Korea");

  // Another product's key or another value name is not ours.
  WriteText(prefix / "system.reg",
            "[Software\\\\Brightvale\\\\Vantor\\\\3.0] 1\n\"theaterDir\"=\"C:\\\\old\"\n"
            "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1\n\"baseDir\"=\"C:\\\\base\"\n");
  EXPECT_EQ(ReadRegistryDirs(registry, toNative), "");

  // An empty value counts as none.
  WriteText(prefix / "system.reg", "[Software\\\\Brightvale\\\\Vantor\\\\4.0] 1\n\"theaterDir\"=\"\"\n");
  EXPECT_EQ(ReadRegistryDirs(registry, toNative), "");
}

}  // namespace
}  // namespace lodforge
