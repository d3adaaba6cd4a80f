// The replacement of files as both systems run it, over platform/file.h; what differs
// between them is in file_replacement_posix.cpp and file_replacement_win32.cpp.
#include "platform/file_replacement.h"

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <set>

#include "platform/file.h"
#include "platform/file_replacement_system.h"
#include "platform/path_text.h"

namespace platform {

namespace replacement {

std::optional<long> TemporaryOwner(std::string_view entry, std::string_view name) {
  if (!entry.starts_with(kTemporaryPrefix) || !entry.ends_with(name)) return std::nullopt;
  if (entry.size() < kTemporaryPrefix.size() + name.size()) return std::nullopt;
  const std::string_view middle = entry.substr(kTemporaryPrefix.size(), entry.size() - kTemporaryPrefix.size() - name.size());
  if (middle.size() < 2 || middle.back() != '-') return std::nullopt;
  const std::string_view digits = middle.substr(0, middle.size() - 1);
  if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  return std::strtol(std::string(digits).c_str(), nullptr, 10);
}

// The file is written and flushed by the time this returns true.
bool SyncFile(const std::string& path) {
  File file;
  return file.OpenRead(path) && file.Sync();
}

}  // namespace replacement

std::string FileReplacements::Add(const std::string& target) {
  std::string resolved;
  if (!ResolveReplacementTarget(target, resolved)) return {};
  // Only a plain file is replaced: renaming over a directory fails only at the commit, and
  // over a device (a link to /dev/full, NUL) would swap the device for a file.
  if (const std::optional<FileStatus> status = StatusOfPath(resolved); status && status->kind != FileKind::Plain) {
    errno = status->kind == FileKind::Directory ? EISDIR : EINVAL;
    return {};
  }
  RemoveStaleTemporaries(resolved);
  Entry entry{resolved, TemporaryNameFor(resolved)};
  // A temporary of this process from an earlier set that went without tidying up.
  (void)RemoveFile(entry.temporary);
  entries_.push_back(entry);
  return entries_.back().temporary;
}

void FileReplacements::StartSync(const std::string& temporary) {
  // Its result is not kept: Commit syncs the file again, which then costs nothing.
  syncs_.emplace_back([temporary] { (void)replacement::SyncFile(temporary); });
}

bool FileReplacements::Sync() {
  for (const Entry& entry : entries_)
    if (!entry.done && !replacement::SyncFile(entry.temporary)) return false;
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
  for (const Entry& entry : entries_) {
    if (entry.done) continue;
    if (!replacement::SyncFile(entry.temporary) || !replacement::TakeTargetPermissions(entry.target, entry.temporary))
      return fail(entry.target);
  }
  std::set<std::string> directories;
  for (Entry& entry : entries_) {
    if (entry.done) continue;
    if (!RenameFile(entry.temporary, entry.target)) return fail(entry.target);
    entry.done = true;
    directories.insert(DirectoryOf(entry.target));
  }
  // Some file systems refuse to sync a directory, which changes nothing about the renames.
  for (const std::string& directory : directories) (void)SyncDirectory(directory);
  return true;
}

void FileReplacements::Abandon() {
  const int error = errno;  // tidying up never hides why a run stopped
  JoinSyncs();
  for (Entry& entry : entries_)
    if (!entry.done) (void)RemoveFile(entry.temporary);
  entries_.clear();
  errno = error;
}

}  // namespace platform
