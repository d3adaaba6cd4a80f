/*
 * Wraps the POSIX descriptor calls behind File, which owns one descriptor and holds -1 while it
 * has none. The opening methods first close what the object held, then store the new descriptor.
 * Transfers of a known size run through Loop, which carries on after short and interrupted calls.
 * Failures come back as false, an empty optional or a short count, with errno telling why.
 */
#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace platform {

namespace {

/// How much of a file written for a sync goes to the disk at a time: large enough for few
/// calls, small enough that the disk starts early.
constexpr std::size_t kWriteBackPiece = 32u << 20;

/// Runs `step(done)` until `size` bytes have moved; `step` returns what one call moved.
template <typename Step>
std::size_t Loop(std::size_t size, Step step) {
  // A result below `size` means the loop stopped early, with errno set. With size 10 and calls
  // that move 6 and then 4, `step` runs with 0 and 6; size 0 succeeds without a call.
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = step(done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;  // end of file, or a device that takes nothing more
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

/// Writes all of `text` to the descriptor `fd`.
bool WriteAllTo(int fd, std::string_view text) {
  const char* data = text.data();
  return Loop(text.size(), [&](std::size_t done) { return ::write(fd, data + done, text.size() - done); }) ==
         text.size();
}

FileStatus StatusOf(const struct stat& info) {
  FileStatus status;
  status.kind = S_ISREG(info.st_mode)   ? FileKind::Plain
                : S_ISDIR(info.st_mode) ? FileKind::Directory
                                        : FileKind::Other;
  status.size = info.st_size < 0 ? 0 : static_cast<std::uint64_t>(info.st_size);
  status.stamp.device = static_cast<std::uint64_t>(info.st_dev);
  status.stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  status.stamp.size = static_cast<std::uint64_t>(info.st_size);
  status.stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  // Keeps the set-user-ID, set-group-ID and sticky bits with the permissions and drops the file
  // type: 0100644 gives 0644.
  status.permissions = static_cast<std::uint32_t>(info.st_mode & 07777);
  status.user = static_cast<std::uint32_t>(info.st_uid);
  status.group = static_cast<std::uint32_t>(info.st_gid);
  return status;
}

}  // namespace

File::~File() {
  // Callers read errno of a failure after the file has gone.
  const int error = errno;
  if (fd_ >= 0) ::close(fd_);
  errno = error;
}

// The source is left at -1, so its destructor does not close the descriptor that now belongs here.
File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  // Moving onto itself would otherwise close the descriptor and keep its dead number.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool File::OpenRead(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool File::OpenReadWrite(const std::string& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  return fd_ >= 0;
}

bool File::Create(const std::string& path, std::uint32_t permissions) {
  Close();
  // O_TRUNC empties a file already there, whose permission bits stay; `permissions` applies only
  // to a new file, less the umask.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(permissions));
  return fd_ >= 0;
}

bool File::CreateReadWrite(const std::string& path, std::uint32_t permissions) {
  Close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(permissions));
  return fd_ >= 0;
}

bool File::CreateNew(const std::string& path, std::uint32_t permissions) {
  Close();
  // O_EXCL makes the check and the creation one step: an existing name, even a dangling link,
  // fails with EEXIST.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               static_cast<mode_t>(permissions));
  return fd_ >= 0;
}

bool File::Close() {
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  // Forgotten even when close fails: the number may already be free and reused, so closing it
  // again could hit another file.
  fd_ = -1;
  return result == 0;
}

std::optional<FileStatus> File::Status() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) return std::nullopt;
  return StatusOf(info);
}

std::optional<std::uint64_t> File::Size() const {
  const std::optional<FileStatus> status = Status();
  if (!status) return std::nullopt;
  return status->size;
}

std::size_t File::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
  auto* out = static_cast<char*>(data);
  // pread leaves the file position alone. A count below `size` is the end of the file or a
  // failure; errno is EIO for the end.
  return Loop(size, [&](std::size_t done) {
    return ::pread(fd_, out + done, size - done, static_cast<off_t>(offset + done));
  });
}

std::optional<std::size_t> File::ReadSome(void* data, std::size_t size) const {
  for (;;) {
    const ssize_t n = ::read(fd_, data, size);
    // 0 is the end of the file, unlike the empty optional of a failure, and a count below `size`
    // is no error.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) return std::nullopt;
  }
}

bool File::Write(const void* data, std::size_t size) const {
  return WriteAllTo(fd_, std::string_view(static_cast<const char*>(data), size));
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size) const {
  const auto* in = static_cast<const char*>(data);
  return Loop(size, [&](std::size_t done) {
           return ::pwrite(fd_, in + done, size - done, static_cast<off_t>(offset + done));
         }) == size;
}

bool File::WriteAtForSync(std::uint64_t offset, const void* data, std::size_t size) const {
  const auto* in = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    // 70 MiB go as pieces of 32, 32 and 6 MiB.
    const std::size_t piece = std::min(kWriteBackPiece, size - done);
    if (!WriteAt(offset + done, in + done, piece)) return false;
#if defined(__linux__)
    // Only a start: the Sync that follows is what puts the piece on disk.
    (void)::sync_file_range(fd_, static_cast<off_t>(offset + done), static_cast<off_t>(piece),
                            SYNC_FILE_RANGE_WRITE);
#endif
    done += piece;
  }
  return true;
}

bool File::Sync() const { return ::fsync(fd_) == 0; }

// Offset and length 0 cover the whole file. Pages not yet written back are not dropped, so a Sync
// belongs before this.
void File::DropCachedPages() const {
  const int error = errno;  // a hint's failure is nobody's error
  (void)::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED);
  errno = error;
}

bool File::SetPermissions(std::uint32_t permissions) const {
  return ::fchmod(fd_, static_cast<mode_t>(permissions)) == 0;
}

bool File::SetOwner(std::uint32_t user, std::uint32_t group) const {
  return ::fchown(fd_, static_cast<uid_t>(user), static_cast<gid_t>(group)) == 0;
}

std::optional<FileStatus> StatusOfPath(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return StatusOf(info);
}

bool RenameFile(const std::string& from, const std::string& to) { return ::rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool SyncDirectory(const std::string& directory) {
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // An fsync of the directory puts its entries on disk, such as a rename just made; syncing the
  // file alone does not promise that.
  const bool synced = ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  errno = error;
  return synced;
}

bool WriteLastWords(std::string_view text) {
  // Taken before stderr is redirected: this copy still reaches the old stderr, while what the rest
  // of the process prints to the standard streams goes to /dev/null and no longer mixes with the
  // text.
  const int saved = ::dup(STDERR_FILENO);
  const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved < 0 || nowhere < 0) return WriteStandardError(text);
  (void)::dup2(nowhere, STDOUT_FILENO);
  (void)::dup2(nowhere, STDERR_FILENO);
  return WriteAllTo(saved, text);
}

bool WriteStandardError(std::string_view text) { return WriteAllTo(STDERR_FILENO, text); }

}  // namespace platform
