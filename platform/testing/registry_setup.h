#pragma once
// The simulator's registry as a test sets it up for the programs it starts: string values
// under the local-machine hive. On Linux they are a Wine prefix's system.reg, which the
// programs read as text; on Windows (and under Wine) the programs read the registry
// itself, so the values are added there with reg.exe, in the 32-bit view, and taken out
// again. That registry is the whole prefix's: tests that set it up must not run at the
// same time.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/program_run.h"

namespace testing_support {

/// A string value `name` of `key` (e.g. "Software\\Maker\\Product\\4.0") under the
/// local-machine hive.
struct RegistryValue {
  std::string key;
  std::string name;
  std::string value;
};

namespace detail {

/// `text` in the quotes of a system.reg line: backslashes and quotes escaped, characters
/// beyond ASCII as the "\x" escapes of their UTF-16 units, as Wine writes them.
inline std::string RegQuoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      if (byte == '\\' || byte == '"') out.push_back('\\');
      out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    char32_t c = byte & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
    i += length;
    const auto unit = [&](char32_t u) {
      out += "\\x";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(u >> shift) & 15]);
    };
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out + "\"";
}

/// The keys from the first one `key` adds to `key` itself: "A\B\C" gives "A", "A\B", "A\B\C".
inline std::vector<std::string> KeyAndParents(const std::string& key) {
  std::vector<std::string> keys;
  for (std::size_t at = key.find('\\'); at != std::string::npos; at = key.find('\\', at + 1))
    keys.push_back(key.substr(0, at));
  keys.push_back(key);
  return keys;
}

}  // namespace detail

/// The text of a system.reg holding `values` and nothing else, a key's values together
/// under its first line.
inline std::string SystemRegText(const std::vector<RegistryValue>& values) {
  std::string reg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n";
  std::vector<std::string> done;
  for (const RegistryValue& first : values) {
    if (std::find(done.begin(), done.end(), first.key) != done.end()) continue;
    done.push_back(first.key);
    std::string header = detail::RegQuoted(first.key);
    reg += "\n[" + header.substr(1, header.size() - 2) + "] 1700000000\n";
    for (const RegistryValue& value : values)
      if (value.key == first.key) reg += detail::RegQuoted(value.name) + "=" + detail::RegQuoted(value.value) + "\n";
  }
  return reg;
}

/// The registry holds `values` while the object lives. On Linux <prefix>/system.reg is
/// written with them alone (it goes with the test's directory); on Windows `prefix` is
/// not used, and what the object added to the registry, keys and all, goes with it.
class RegistrySetup {
 public:
  RegistrySetup(const std::string& prefix, std::vector<RegistryValue> values) : values_(std::move(values)) {
    if (!kWindows) {
      std::filesystem::create_directories(prefix);
      std::ofstream(prefix + "/system.reg", std::ios::binary | std::ios::trunc) << SystemRegText(values_);
      ok_ = std::filesystem::exists(prefix + "/system.reg");
      return;
    }
    for (const RegistryValue& value : values_) {
      // The outermost key the value brings is the one to delete afterwards.
      for (const std::string& key : detail::KeyAndParents(value.key)) {
        if (KeyExists(key)) continue;
        if (std::find(madeKeys_.begin(), madeKeys_.end(), key) == madeKeys_.end()) madeKeys_.push_back(key);
        break;
      }
      if (Reg({"add", Hklm(value.key), "/v", value.name, "/t", "REG_SZ", "/d", value.value, "/f"}) != 0) ok_ = false;
    }
  }
  ~RegistrySetup() {
    if (!kWindows) return;
    // A value in a key this object made goes with that key.
    for (const RegistryValue& value : values_)
      if (std::none_of(madeKeys_.begin(), madeKeys_.end(), [&](const std::string& made) {
            return value.key == made || value.key.starts_with(made + "\\");
          }))
        Reg({"delete", Hklm(value.key), "/v", value.name, "/f"});
    for (const std::string& key : madeKeys_) Reg({"delete", Hklm(key), "/f"});
  }
  RegistrySetup(const RegistrySetup&) = delete;
  RegistrySetup& operator=(const RegistrySetup&) = delete;

  /// Whether every value was set.
  bool Ok() const { return ok_; }

 private:
  static std::string Hklm(const std::string& key) { return "HKLM\\" + key; }
  /// Whether `key` is there in the 32-bit view. Only looked at, in the test's own process:
  /// a reg.exe started for each look made the registry cases twice as slow under Wine.
  static bool KeyExists(const std::string& key) {
#ifdef _WIN32
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, detail::Wide(key).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &opened) !=
        ERROR_SUCCESS)
      return false;
    ::RegCloseKey(opened);
    return true;
#else
    return Reg({"query", Hklm(key)}) == 0;
#endif
  }
  /// reg.exe's exit code for `args` in the 32-bit view, as the programs read it.
  static int Reg(std::vector<std::string> args) {
    ProgramStart start;
    start.program = "reg.exe";
    start.args = std::move(args);
    start.args.push_back("/reg:32");
    return StartProgram(start).exitCode;
  }

  std::vector<RegistryValue> values_;
  std::vector<std::string> madeKeys_;
  bool ok_ = true;
};

}  // namespace testing_support
