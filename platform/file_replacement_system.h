#pragma once
// Between file_replacement.cpp, the replacement both systems share, and the one file of
// each system (file_replacement_posix.cpp, file_replacement_win32.cpp) that gives it what
// differs: how the permission bits pass to a new file.

#include <optional>
#include <string>
#include <string_view>

namespace platform::replacement {

/// Every temporary's name starts so: ".tmp-<pid>-<name>".
inline constexpr std::string_view kTemporaryPrefix = ".tmp-";

/// The pid of the run whose temporary of `name` the directory entry `entry` is
/// (".tmp-<pid>-<name>", the pid in decimal digits); nothing for any other entry.
std::optional<long> TemporaryOwner(std::string_view entry, std::string_view name);

/// Puts the file `path` on disk; false, errno set, when it cannot.
bool SyncFile(const std::string& path);

/// Gives `temporary` the permission bits of `target` when the target exists; false, errno
/// set, when that fails. (Each system's own.)
bool TakeTargetPermissions(const std::string& target, const std::string& temporary);

}  // namespace platform::replacement
