#include "platform/file_replacement.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>

#include "platform/file.h"
#include "platform/file_replacement_system.h"
#include "platform/path_text.h"
#include "platform/system_error_win32.h"
#include "platform/wide_text_win32.h"

// Windows has no links to follow here: a target is itself. MoveFileEx replaces a target
// only while no handle without FILE_SHARE_DELETE holds it open, and never a read-only one:
// a Commit over such a target fails with EACCES and leaves it as it was.

namespace platform {

namespace {

using replacement::kTemporaryPrefix;

std::string NameOf(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// `directory` joined with `name` by the separator the path itself uses.
std::string Join(const std::string& directory, const std::string& path, std::string_view name) {
  const std::size_t slash = LastSeparator(path);
  const char separator = slash == std::string::npos ? '\\' : path[slash];
  std::string joined = directory;
  if (joined.empty() || !IsPathSeparator(joined.back())) joined.push_back(separator);
  joined.append(name);
  return joined;
}

/// A process is alive while it can be opened and has not exited; one this process may not
/// open (another user's) counts as alive, as its temporaries are not ours to take.
bool ProcessAlive(long pid) {
  if (pid <= 0 || pid > 0x7fffffffL) return false;
  const HANDLE process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return ::GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  ::CloseHandle(process);
  return running;
}

}  // namespace

bool ResolveReplacementTarget(const std::string& path, std::string& target) {
  target = path;
  return true;
}

std::string TemporaryNameFor(const std::string& target) {
  return Join(DirectoryOf(target), target,
              std::string(kTemporaryPrefix) + std::to_string(::GetCurrentProcessId()) + "-" + NameOf(target));
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  const std::string name = NameOf(target);
  WIN32_FIND_DATAW found = {};
  const HANDLE search = ::FindFirstFileW(WideFromUtf8(Join(directory, target, ".tmp-*")).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  std::vector<std::string> stale;
  do {
    // Only plain files: a directory or link of that name is nobody's temporary of ours.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    const std::string entry = Utf8FromWide(found.cFileName);
    const std::optional<long> pid = replacement::TemporaryOwner(entry, name);
    if (!pid || *pid == static_cast<long>(::GetCurrentProcessId()) || ProcessAlive(*pid)) continue;
    stale.push_back(entry);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const std::string& file : stale) (void)RemoveFile(Join(directory, target, file));
}

namespace replacement {

// The only permission Windows shows, read-only, would stop the rename itself: the new file
// takes none of the target's.
bool TakeTargetPermissions(const std::string&, const std::string&) { return true; }

}  // namespace replacement

}  // namespace platform
