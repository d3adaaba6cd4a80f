#include "listupdate/list_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_replacement.h"
#include "platform/full_io.h"

namespace listupdate {

namespace {

// Closes a descriptor on every path out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  /// Closes now and reports the result (a delayed write error shows up here).
  int Close() {
    int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

FileResult Errno() { return FileResult{errno != 0 ? errno : EIO}; }

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

FileResult DiskListFiles::ResolveLinks(const std::string& path, std::string& target) {
  errno = 0;
  if (platform::ResolveReplacementTarget(path, target)) return {};
  return Errno();
}

FileResult DiskListFiles::ReadWhole(const std::string& path, std::size_t maxBytes, std::string& bytes) {
  bytes.clear();
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return Errno();
  struct stat info = {};
  if (::fstat(fd.get(), &info) != 0) return Errno();
  if (S_ISDIR(info.st_mode)) return FileResult{EISDIR};
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Errno();
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
      bytes.clear();
      return FileResult{EFBIG};
    }
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return {};
}

FileResult DiskListFiles::WriteSynced(const std::string& path, std::string_view bytes,
                                      const std::string& modelPath) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Errno();
  mode_t mode = 0644;
  struct stat model = {};
  bool haveModel = ::stat(modelPath.c_str(), &model) == 0;
  if (haveModel) mode = model.st_mode & 07777;
  Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return Errno();
  if (!platform::WriteFull(fd.get(), bytes.data(), bytes.size())) return Errno();
  // Owner and mode of the old list are taken over on the open file, so the umask does not
  // narrow them. Only root may give a file to another user; otherwise the new list stays
  // the runner's, as any rewrite would leave it.
  if (haveModel) {
    int ignored = ::fchown(fd.get(), model.st_uid, model.st_gid);
    (void)ignored;
  }
  if (::fchmod(fd.get(), mode) != 0) return Errno();
  if (::fsync(fd.get()) != 0) return Errno();
  if (fd.Close() != 0) return Errno();
  return {};
}

FileResult DiskListFiles::ReplaceWith(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return Errno();
  // Makes the rename itself durable. The list is already replaced at this point, so a
  // directory that cannot be synced (some file systems refuse) is no failure of the edit.
  Fd dir(::open(DirectoryOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return {};
}

void DiskListFiles::Remove(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace listupdate
