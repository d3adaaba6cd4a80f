#include "platform/system_registry.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "platform/wide_text_win32.h"

namespace platform {
namespace {

/// A key of the test's own under HKLM\Software in both views of the hive, removed after.
class TestKey {
 public:
  TestKey() : name_(L"Software\\TheaterPlatformTest-" + std::to_wstring(::GetCurrentProcessId())) {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      HKEY key = nullptr;
      if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, name_.c_str(), 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key,
                            nullptr) != ERROR_SUCCESS)
        return;
      ::RegCloseKey(key);
    }
    made_ = true;
  }
  ~TestKey() {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) ::RegDeleteKeyExW(HKEY_LOCAL_MACHINE, name_.c_str(), view, 0);
  }
  TestKey(const TestKey&) = delete;
  TestKey& operator=(const TestKey&) = delete;

  bool Made() const { return made_; }
  std::string Name() const { return Utf8FromWide(name_); }
  /// Sets `value` in one view, of `type`; `data` is UTF-16 for the string types.
  void Set(REGSAM view, const wchar_t* value, DWORD type, const std::wstring& data) const {
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, name_.c_str(), 0, KEY_SET_VALUE | view, &key), ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key, value, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                               static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }
  void SetNumber(REGSAM view, const wchar_t* value, DWORD number) const {
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, name_.c_str(), 0, KEY_SET_VALUE | view, &key), ERROR_SUCCESS);
    ASSERT_EQ(::RegSetValueExW(key, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number),
              ERROR_SUCCESS);
    ::RegCloseKey(key);
  }

 private:
  std::wstring name_;
  bool made_ = false;
};

// The 32-bit installer's value wins over a 64-bit one of the same name; a value only the
// 64-bit view has is still found; strings come as UTF-8, an expandable one expanded;
// numbers and what is absent read as nothing.
TEST(SystemRegistry, ReadsThe32BitViewFirstThenThe64BitOne) {
  const TestKey key;
  if (!key.Made()) GTEST_SKIP() << "HKLM\\Software cannot be written here (no administrator)";
  key.Set(KEY_WOW64_32KEY, L"baseDir", REG_SZ, L"C:\\Sim32\\Gr\u00fc\u00dfe");
  key.Set(KEY_WOW64_64KEY, L"baseDir", REG_SZ, L"C:\\Sim64");
  key.Set(KEY_WOW64_64KEY, L"curTheater", REG_SZ, L"Korea");
  key.Set(KEY_WOW64_32KEY, L"expanded", REG_EXPAND_SZ, L"%THEATER_REGISTRY_TEST%\\x");
  key.SetNumber(KEY_WOW64_32KEY, L"number", 7);
  ASSERT_EQ(::_putenv_s("THEATER_REGISTRY_TEST", "D:\\Here"), 0);
  SystemRegistry registry;
  EXPECT_EQ(registry.ReadString(key.Name(), "baseDir"), "C:\\Sim32\\Gr\xc3\xbc\xc3\x9f" "e");
  EXPECT_EQ(registry.ReadString(key.Name(), "curTheater"), "Korea");
  EXPECT_EQ(registry.ReadString(key.Name(), "expanded"), "D:\\Here\\x");
  EXPECT_EQ(registry.ReadString(key.Name(), "number"), std::nullopt);
  EXPECT_EQ(registry.ReadString(key.Name(), "missing"), std::nullopt);
  EXPECT_EQ(registry.ReadString(key.Name() + "\\Missing", "baseDir"), std::nullopt);
  EXPECT_EQ(registry.Source(), "");
  ASSERT_EQ(::_putenv_s("THEATER_REGISTRY_TEST", ""), 0);
}

// The programs' own: the system's registry, and paths that open as they are.
TEST(SystemRegistry, TheProgramsGetTheSystemsRegistryAndPathsAsTheyAre) {
  const SimulatorSystem simulator = OpenSimulatorSystem();
  ASSERT_NE(simulator.registry, nullptr);
  EXPECT_NE(dynamic_cast<SystemRegistry*>(simulator.registry.get()), nullptr);
  EXPECT_EQ(simulator.paths.Native("C:\\Sim\\terrdata\\Korea"), "C:\\Sim\\terrdata\\Korea");
  EXPECT_EQ(simulator.paths.NativeFromRoot("D:\\Theaters"), "D:\\Theaters");
}

}  // namespace
}  // namespace platform
