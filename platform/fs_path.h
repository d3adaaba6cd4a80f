#pragma once
// std::filesystem at the programs' UTF-8 strings. A std::filesystem::path made from a plain
// std::string reads it in the system's narrow encoding, which on Windows is the ANSI code
// page, not UTF-8; and its error codes are the system's own (Win32 codes on Windows), not
// errno values. These two helpers make both the same on every system.

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

/// The path a UTF-8 string names.
inline std::filesystem::path FsPath(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

/// `path` as a UTF-8 string.
inline std::string Utf8Path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

/// The errno value a std::filesystem error stands for (EIO when it has none).
inline int ErrnoOf(const std::error_code& error) {
  const std::error_condition condition = error.default_error_condition();
  if (condition.category() == std::generic_category() && condition.value() != 0) return condition.value();
  return EIO;
}

}  // namespace platform
