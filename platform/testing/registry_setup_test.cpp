/*
 * Checks the registry setup by round trip: values go in through it and come back through a
 * separate reader. The generated text is parsed directly on every platform; the live object is
 * then read through the Win32 API on Windows and through WineRegistry elsewhere.
 */
#include "platform/testing/registry_setup.h"

#include <gtest/gtest.h>

#include <optional>

#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "platform/wine_registry.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace testing_support {
namespace {

// The 4.0 key's values are split by another key's, so grouping is exercised. The rest strain the
// quoting: a final backslash, inner quotes, a two-byte character (written \x00f6) and a four-byte
// one, which becomes the surrogate pair \xd83d\xddfa.
const std::vector<RegistryValue> kValues = {
    {"Software\\Brightvale\\Vantor\\4.0", "curTheater", "Korea"},
    {"Software\\Brightvale\\Vantor\\Vantor", "baseDir", "C:\\Sim\\"},
    {"Software\\Brightvale\\Vantor\\4.0", "quoted", "say \"hi\""},
    {"Software\\Brightvale\\Vantor\\4.0", "beyond", "K\xc3\xb6rea \xf0\x9f\x97\xba"},
};

// The text the Linux programs read gives back each value as it was set, keys shared.
TEST(RegistrySetup, ASystemRegTextReadsBackAsTheValuesSet) {
  const std::string reg = SystemRegText(kValues);
  for (const RegistryValue& value : kValues) {
    SCOPED_TRACE(value.name);
    EXPECT_EQ(platform::FindRegistryString(reg, value.key, value.name), value.value);
  }
  // First and last match coincide only if the header is not repeated for the key's later values.
  EXPECT_EQ(reg.find("[Software\\\\Brightvale\\\\Vantor\\\\4.0]"), reg.rfind("[Software\\\\Brightvale\\\\Vantor\\\\4.0]"));
}

#ifdef _WIN32
// Widens and narrows character by character, so it suits ASCII only. A value that does not fit the
// buffer reads as nullopt, like a missing one.
std::optional<std::string> Read32(const std::string& key, const std::string& name) {
  wchar_t value[256];
  DWORD size = sizeof value;
  const std::wstring wideKey(key.begin(), key.end()), wideName(name.begin(), name.end());
  if (::RegGetValueW(HKEY_LOCAL_MACHINE, wideKey.c_str(), wideName.c_str(), RRF_RT_REG_SZ | RRF_SUBKEY_WOW6432KEY,
                     nullptr, value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  const std::wstring wide(value);
  return std::string(wide.begin(), wide.end());
}

// Under Wine the values are the prefix's registry's while the setup lives, in the view a
// 32-bit program reads, and the keys it made go with it.
TEST(RegistrySetup, OnWindowsTheValuesAreTheRegistrysWhileItLives) {
  // The process id makes the root new, so the setup records it as the outermost key it made and
  // deletes the whole tree through it.
  const std::string root = "Software\\TheaterRegistrySetup" + std::to_string(::GetCurrentProcessId());
  {
    RegistrySetup setup("", {{root + "\\Vantor\\4.0", "curTheater", "Korea"}, {root + "\\Vantor", "baseDir", "C:\\Sim"}});
    ASSERT_TRUE(setup.Ok());
    EXPECT_EQ(Read32(root + "\\Vantor\\4.0", "curTheater"), "Korea");
    EXPECT_EQ(Read32(root + "\\Vantor", "baseDir"), "C:\\Sim");
  }
  EXPECT_EQ(Read32(root + "\\Vantor", "baseDir"), std::nullopt);
  HKEY left = nullptr;
  const std::wstring wideRoot(root.begin(), root.end());
  // The root itself must be gone, not just the values under it.
  EXPECT_NE(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, wideRoot.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &left), ERROR_SUCCESS);
}
#else
TEST(RegistrySetup, OnLinuxTheValuesAreThePrefixsSystemReg) {
  TempDir temp;
  const std::string prefix = temp / "prefix";
  RegistrySetup setup(prefix, kValues);
  ASSERT_TRUE(setup.Ok());
  platform::WineRegistry registry(prefix);
  // The final backslash is stored doubled before the closing quote, so the reader must not take
  // that quote as escaped.
  EXPECT_EQ(registry.ReadString("Software\\Brightvale\\Vantor\\Vantor", "baseDir"), "C:\\Sim\\");
}
#endif

}  // namespace
}  // namespace testing_support
