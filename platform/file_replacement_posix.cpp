/*
 * Finds the file a replacement really goes to, names the temporary beside it and clears away the
 * temporaries of dead runs. Links are followed first, so the temporary lands in the real file's
 * directory and the later rename stays within one directory. The process id in the name keeps
 * concurrent runs apart and lets RemoveStaleTemporaries ask whether the owner still lives.
 */
#include "platform/file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string_view>

#include "platform/file.h"
#include "platform/file_replacement_system.h"
#include "platform/path_text.h"

namespace platform {

namespace {

using replacement::kTemporaryPrefix;
constexpr int kMaxLinks = 40;  // as the system's own lookup allows

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool ProcessAlive(long pid) {
  // kill takes 0 and negative ids as process groups, and a larger number would not survive the
  // cast to pid_t.
  if (pid <= 0 || pid > 0x7fffffffL) return false;
  // Signal 0 only checks; EPERM means the process exists but may not be signalled from here.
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
    // Reached with 40 links followed and yet another link in hand.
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
  // Names are gathered first, as removing entries while readdir walks the directory may disturb
  // the walk.
  std::vector<std::string> stale;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view candidate(entry->d_name);
    const std::optional<long> pid = replacement::TemporaryOwner(candidate, name);
    if (!pid || *pid == static_cast<long>(::getpid()) || ProcessAlive(*pid)) continue;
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

namespace replacement {

bool TakeTargetPermissions(const std::string& target, const std::string& temporary) {
  struct stat old = {};
  // A target that cannot be looked at, such as a new one, counts as success and leaves the
  // temporary's bits alone.
  return ::stat(target.c_str(), &old) != 0 || ::chmod(temporary.c_str(), old.st_mode & 07777) == 0;
}

}  // namespace replacement

}  // namespace platform
