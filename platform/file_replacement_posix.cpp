#include "platform/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>

#include "platform/file.h"

namespace platform {

namespace {

constexpr std::string_view kTemporaryPrefix = ".tmp-";
constexpr int kMaxLinks = 40;  // as the system's own lookup allows

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file is written and flushed by the time this returns true.
bool SyncFile(const std::string& path) {
  File file;
  return file.OpenRead(path) && file.Sync();
}

bool ProcessAlive(long pid) {
  if (pid <= 0 || pid > 0x7fffffffL) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

bool ResolveReplacementTarget(const std::string& path, std::string& target) {
  target = path;
  for (int hops = 0;; ++hops) {
    struct stat info = {};
    if (::lstat(target.c_str(), &info) != 0) {
      // A missing final file is a new one; a missing file behind a link is a dangling link.
      if (errno == ENOENT && hops == 0) return true;
      return false;
    }
    if (!S_ISLNK(info.st_mode)) return true;
    if (hops == kMaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::string link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n < 0) return false;
    link.resize(static_cast<std::size_t>(n));
    target = (!link.empty() && link[0] == '/') ? link : DirectoryOf(target) + "/" + link;
  }
}

std::string TemporaryNameFor(const std::string& target) {
  return DirectoryOf(target) + "/" + std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" +
         NameOf(target);
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::string directory = DirectoryOf(target);
  const std::string name = NameOf(target);
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    // ".tmp-<pid>-<name>", the pid in decimal digits.
    if (!candidate.starts_with(kTemporaryPrefix) || !candidate.ends_with(name)) continue;
    const std::string_view middle =
        candidate.substr(kTemporaryPrefix.size(), candidate.size() - kTemporaryPrefix.size() - name.size());
    if (middle.size() < 2 || middle.back() != '-') continue;
    const std::string_view digits = middle.substr(0, middle.size() - 1);
    if (digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const long pid = std::strtol(std::string(digits).c_str(), nullptr, 10);
    if (pid == static_cast<long>(::getpid()) || ProcessAlive(pid)) continue;
    stale.emplace_back(candidate);
  }
  ::closedir(dir);
  for (const std::string& file : stale) {
    const std::string path = directory + "/" + file;
    struct stat info = {};
    // Only plain files: a directory or link of that name is nobody's temporary of ours.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::unlink(path.c_str());
  }
}

std::string FileReplacements::Add(const std::string& target) {
  std::string resolved;
  if (!ResolveReplacementTarget(target, resolved)) return {};
  // Only a plain file is replaced: renaming over a directory fails only at the commit, and
  // over a device (a link to /dev/full) would swap the device node itself for a file.
  struct stat info = {};
  if (::stat(resolved.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return {};
  }
  RemoveStaleTemporaries(resolved);
  Entry entry{resolved, TemporaryNameFor(resolved)};
  // A temporary of this process from an earlier set that went without tidying up.
  ::unlink(entry.temporary.c_str());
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
  for (const Entry& entry : entries_) {
    if (entry.done) continue;
    if (!SyncFile(entry.temporary)) return fail(entry.target);
    struct stat old = {};
    if (::stat(entry.target.c_str(), &old) == 0 && ::chmod(entry.temporary.c_str(), old.st_mode & 07777) != 0)
      return fail(entry.target);
  }
  std::set<std::string> directories;
  for (Entry& entry : entries_) {
    if (entry.done) continue;
    if (::rename(entry.temporary.c_str(), entry.target.c_str()) != 0) return fail(entry.target);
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
    if (!entry.done) ::unlink(entry.temporary.c_str());
  entries_.clear();
  errno = error;
}

}  // namespace platform
