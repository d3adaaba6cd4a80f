#pragma once
// What every file below a directory is (md5, permission bits, link target), so that an
// end-to-end test can tell that a run left a theater exactly as it was or as it should be.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "terrain/block_digest.h"

namespace testing_support {

/// What a file is: its md5 and permission bits (a link: where it points).
struct FileState {
  std::string md5;
  unsigned mode = 0;
  std::string link;
  friend bool operator==(const FileState&, const FileState&) = default;
};
using FileStates = std::map<std::string, FileState>;

/// The md5 of `bytes` in lower-case hex.
inline std::string Md5Hex(const std::uint8_t* bytes, std::size_t size) {
  const terrain::BlockDigest digest = terrain::Md5(bytes, size);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : digest) {
    hex.push_back(kHex[byte >> 4]);
    hex.push_back(kHex[byte & 15]);
  }
  return hex;
}

inline std::string Md5Of(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return Md5Hex(bytes.data(), bytes.size());
}

/// Every file below `dir` by its path relative to `dir` ('/' between names on every
/// system), links as links (not followed); temporaries are files like any other, so a run
/// that leaves one shows. The permission bits are lstat's; on Windows the read-only
/// attribute is all there is of them.
inline FileStates FilesBelow(const std::string& dir) {
  namespace fs = std::filesystem;
  FileStates files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::error_code error;
    const fs::file_status status = entry.symlink_status(error);
    if (error || fs::is_directory(status)) continue;
    FileState state;
    state.mode = static_cast<unsigned>(status.permissions() & fs::perms::mask);
    if (fs::is_symlink(status))
      state.link = fs::read_symlink(entry.path()).string();
    else
      state.md5 = Md5Of(entry.path().string());
    files[entry.path().lexically_relative(dir).generic_string()] = state;
  }
  return files;
}

/// The files that differ, " -name" gone, " ~name" changed, " +name" new; empty when none.
inline std::string Differences(const FileStates& before, const FileStates& after) {
  std::string out;
  for (const auto& [name, state] : before) {
    auto found = after.find(name);
    if (found == after.end())
      out += " -" + name;
    else if (!(found->second == state))
      out += " ~" + name;
  }
  for (const auto& [name, state] : after)
    if (before.count(name) == 0) out += " +" + name;
  return out;
}

/// The temporaries of a replacement (".tmp-<pid>-<name>") below `dir`.
inline std::vector<std::string> TemporariesBelow(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".tmp-")) found.push_back(entry.path().string());
  return found;
}

}  // namespace testing_support
