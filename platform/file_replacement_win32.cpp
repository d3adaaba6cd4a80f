#include "platform/file_replacement.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>
#include <string_view>

#include "platform/file.h"
#include "platform/system_error_win32.h"
#include "platform/wide_text_win32.h"

// Windows has no links to follow here: a target is itself. MoveFileEx replaces a target
// only while no handle without FILE_SHARE_DELETE holds it open, and never a read-only one:
// a Commit over such a target fails with EACCES and leaves it as it was.

namespace platform {

namespace {

constexpr std::string_view kTemporaryPrefix = ".tmp-";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

/// Where the directory part of `path` ends: the last separator, or npos.
std::size_t LastSeparator(const std::string& path) { return path.find_last_of("\\/"); }

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  if (slash == std::string::npos) return ".";
  // The root of a drive or of the current one keeps its separator: "C:\", "\".
  if (slash == 0 || (slash == 2 && path[1] == ':')) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = LastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// `directory` joined with `name` by the separator the path itself uses.
std::string Join(const std::string& directory, const std::string& path, std::string_view name) {
  const std::size_t slash = LastSeparator(path);
  const char separator = slash == std::string::npos ? '\\' : path[slash];
  std::string joined = directory;
  if (joined.empty() || !IsSeparator(joined.back())) joined.push_back(separator);
  joined.append(name);
  return joined;
}

// The file is written and flushed by the time this returns true.
bool SyncFile(const std::string& path) {
  File file;
  return file.OpenRead(path) && file.Sync();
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

void Remove(const std::string& path) { (void)::DeleteFileW(WideFromUtf8(path).c_str()); }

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
    const std::string_view candidate(entry);
    // ".tmp-<pid>-<name>", the pid in decimal digits.
    if (!candidate.starts_with(kTemporaryPrefix) || !candidate.ends_with(name)) continue;
    if (candidate.size() < kTemporaryPrefix.size() + name.size()) continue;
    const std::string_view middle =
        candidate.substr(kTemporaryPrefix.size(), candidate.size() - kTemporaryPrefix.size() - name.size());
    if (middle.size() < 2 || middle.back() != '-') continue;
    const std::string_view digits = middle.substr(0, middle.size() - 1);
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const long pid = std::strtol(std::string(digits).c_str(), nullptr, 10);
    if (pid == static_cast<long>(::GetCurrentProcessId()) || ProcessAlive(pid)) continue;
    stale.push_back(entry);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  for (const std::string& file : stale) Remove(Join(directory, target, file));
}

std::string FileReplacements::Add(const std::string& target) {
  std::string resolved;
  if (!ResolveReplacementTarget(target, resolved)) return {};
  // Only a plain file is replaced: not a directory, nor a device such as NUL.
  if (const std::optional<FileStatus> status = StatusOfPath(resolved); status && status->kind != FileKind::Plain) {
    FailWithErrno(status->kind == FileKind::Directory ? EISDIR : EINVAL);
    return {};
  }
  RemoveStaleTemporaries(resolved);
  Entry entry{resolved, TemporaryNameFor(resolved)};
  // A temporary of this process from an earlier set that went without tidying up.
  Remove(entry.temporary);
  entries_.push_back(entry);
  return entries_.back().temporary;
}

void FileReplacements::StartSync(const std::string& temporary) {
  // Its result is not kept: Commit syncs the file again, which then costs nothing.
  syncs_.emplace_back([temporary] { (void)SyncFile(temporary); });
}

bool FileReplacements::Sync() {
  for (const Entry& entry : entries_)
    if (!entry.done && !SyncFile(entry.temporary)) return false;
  return true;
}

void FileReplacements::JoinSyncs() {
  for (std::thread& sync : syncs_) sync.join();
  syncs_.clear();
}

bool FileReplacements::Commit() {
  JoinSyncs();
  failedPath_.clear();
  auto fail = [this](const std::string& path) {
    const int error = errno;
    failedPath_ = path;
    errno = error;
    return false;
  };
  // The only permission Windows shows, read-only, would stop the rename itself: the new
  // file takes none of the target's.
  for (const Entry& entry : entries_)
    if (!entry.done && !SyncFile(entry.temporary)) return fail(entry.target);
  std::set<std::string> directories;
  for (Entry& entry : entries_) {
    if (entry.done) continue;
    if (!RenameFile(entry.temporary, entry.target)) return fail(entry.target);
    entry.done = true;
    directories.insert(DirectoryOf(entry.target));
  }
  for (const std::string& directory : directories) (void)SyncDirectory(directory);
  return true;
}

void FileReplacements::Abandon() {
  const int error = errno;  // tidying up never hides why a run stopped
  JoinSyncs();
  for (Entry& entry : entries_)
    if (!entry.done) Remove(entry.temporary);
  entries_.clear();
  errno = error;
}

}  // namespace platform
