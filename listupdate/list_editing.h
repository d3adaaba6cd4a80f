#pragma once
// Adding or removing the theater line in theater.lst, and dropping its short lines.
// Every change goes through theater.tmp, synced and renamed over theater.lst, so the list
// is never missing and a failure leaves the old list as it was. A theater.lst that is a
// symbolic link stays one: the file it leads to is the list, and theater.tmp goes beside it.

#include <cstddef>
#include <string>

#include "listupdate/list_files.h"
#include "listupdate/updater_state.h"
#include "platform/messages.h"

namespace listupdate {

/// A list larger than this is refused rather than read into memory.
inline constexpr std::size_t kMaxListBytes = 64u << 20;

/// `name` inside the installation directory.
std::string InstallFilePath(const std::string& installPath, std::string_view name);

/// "+" adds theater_line unless a line matches; "-" removes every matching line and the
/// short lines; any other sign does nothing. False after a critical box naming the path.
bool ProcessTheaterList(const UpdaterState& state, ListFiles& files, platform::Messages& messages);

/// Rewrites the list without its short lines. False after a critical box naming the path.
bool CleanTheaterList(const UpdaterState& state, ListFiles& files, platform::Messages& messages);

}  // namespace listupdate
