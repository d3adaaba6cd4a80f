#include "platform/system_registry.h"

#include <windows.h>

#include <algorithm>

#include "platform/wide_text_win32.h"

namespace platform {

namespace {

/// The string value `name` of `key` in one view of the hive (KEY_WOW64_32KEY or _64KEY).
std::optional<std::string> ReadInView(const std::wstring& key, const std::wstring& name, REGSAM view) {
  HKEY opened = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  std::optional<std::string> value;
  // RRF_RT_REG_SZ takes a REG_EXPAND_SZ too, expanded, which may need more room than the
  // first call said; a value may also grow between the calls.
  DWORD bytes = 0;
  LSTATUS status = ::RegGetValueW(opened, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &bytes);
  for (int tries = 0; status == ERROR_SUCCESS && tries < 4; ++tries) {
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    status = ::RegGetValueW(opened, nullptr, name.c_str(), RRF_RT_REG_SZ, nullptr, text.data(), &bytes);
    if (status == ERROR_MORE_DATA) {
      status = ERROR_SUCCESS;  // `bytes` now holds the room needed
      continue;
    }
    if (status != ERROR_SUCCESS) break;
    text.resize(std::min<std::size_t>(text.size(), bytes / sizeof(wchar_t)));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    value = Utf8FromWide(text);
    break;
  }
  ::RegCloseKey(opened);
  return value;
}

}  // namespace

std::optional<std::string> SystemRegistry::ReadString(std::string_view key, std::string_view name) {
  const std::wstring wideKey = WideFromUtf8(key);
  const std::wstring wideName = WideFromUtf8(name);
  if (std::optional<std::string> value = ReadInView(wideKey, wideName, KEY_WOW64_32KEY)) return value;
  return ReadInView(wideKey, wideName, KEY_WOW64_64KEY);
}

SimulatorSystem OpenSimulatorSystem() {
  return SimulatorSystem{std::make_unique<SystemRegistry>(), PathMapper(std::string())};
}

}  // namespace platform
