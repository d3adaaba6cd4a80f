#include "platform/file.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/system_error_win32.h"
#include "platform/wide_text_win32.h"

// What Windows has of the POSIX file model: a file is plain, a directory or something else
// (a console, a pipe, NUL); its stamp is the volume's serial number, the file index, the
// size and the last write time. Permission bits show only the read-only attribute (0444 or
// 0644, 0555 or 0755 for a directory), and setting them sets or clears that attribute from
// the owner's write bit; Create takes no bits at all. Owners are no numbers on Windows:
// user and group read as 0 and SetOwner changes nothing. Files are opened shared for
// reading, writing and deleting, so that another handle on a file stops a rename or
// remove of it no more than on POSIX: where MoveFileEx refuses to replace a file some
// handle holds open, the rename is made again with POSIX semantics, which NTFS offers from
// Windows 10 1809 on.

namespace platform {

namespace {

/// The most one ReadFile or WriteFile is asked to move.
constexpr DWORD kMaxPiece = 1u << 30;

/// Opened so that other handles on the file do not stand in the way of a rename or remove.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE HandleOf(std::intptr_t fd) { return reinterpret_cast<HANDLE>(fd); }

std::intptr_t FdOf(HANDLE handle) { return reinterpret_cast<std::intptr_t>(handle); }

void CloseHandleOf(std::intptr_t fd) {
  if (fd >= 0) ::CloseHandle(HandleOf(fd));
}

OVERLAPPED At(std::uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

DWORD PieceOf(std::size_t left) { return static_cast<DWORD>(std::min<std::size_t>(left, kMaxPiece)); }

bool IsDirectory(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info = {};
  return ::GetFileInformationByHandle(handle, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

/// A failed read: EISDIR for a directory, as POSIX says it.
bool FailReading(HANDLE handle) {
  const DWORD error = ::GetLastError();
  if (IsDirectory(handle)) return FailWithErrno(EISDIR);
  return FailWithWin32Error(error);
}

/// A failed write: EBADF for a handle not open for writing, as POSIX says it.
bool FailWriting() {
  const DWORD error = ::GetLastError();
  if (error == ERROR_ACCESS_DENIED) return FailWithErrno(EBADF);
  return FailWithWin32Error(error);
}

/// A positioned read or write on Windows moves the file position too: this puts it back
/// when it goes, as pread and pwrite leave it.
class KeptPosition {
 public:
  explicit KeptPosition(HANDLE handle) : handle_(handle) {
    kept_ = ::SetFilePointerEx(handle_, LARGE_INTEGER{}, &position_, FILE_CURRENT) != 0;
  }
  ~KeptPosition() {
    if (!kept_) return;
    const DWORD error = ::GetLastError();
    (void)::SetFilePointerEx(handle_, position_, nullptr, FILE_BEGIN);
    ::SetLastError(error);
  }
  KeptPosition(const KeptPosition&) = delete;
  KeptPosition& operator=(const KeptPosition&) = delete;

 private:
  HANDLE handle_;
  LARGE_INTEGER position_ = {};
  bool kept_ = false;
};

/// Opens `path`; on a failure errno is set, EISDIR for a directory that cannot be opened
/// so (Windows says "access denied" or "exists").
std::intptr_t Open(const std::string& path, DWORD access, DWORD disposition) {
  const std::wstring wide = WideFromUtf8(path);
  const HANDLE handle = ::CreateFileW(wide.c_str(), access, kShareAll, nullptr, disposition,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return FdOf(handle);
  const DWORD error = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  // A directory is there: only CREATE_NEW is right to say it exists.
  if (disposition != CREATE_NEW && attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    FailWithErrno(EISDIR);
  else
    FailWithWin32Error(error);
  return -1;
}

/// A directory opens only for reading, as on POSIX: one asked for writing is refused.
std::intptr_t OpenForWriting(const std::string& path, DWORD access, DWORD disposition) {
  const std::intptr_t fd = Open(path, access, disposition);
  if (fd < 0) return fd;
  if (IsDirectory(HandleOf(fd))) {
    CloseHandleOf(fd);
    FailWithErrno(EISDIR);
    return -1;
  }
  return fd;
}

std::int64_t UnixNanoseconds(const FILETIME& time) {
  // FILETIME counts 100 ns steps from 1601-01-01.
  constexpr std::int64_t kTicksTo1970 = 116444736000000000;
  const std::int64_t ticks =
      static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  return (ticks - kTicksTo1970) * 100;
}

std::optional<FileStatus> StatusOfHandle(HANDLE handle) {
  FileStatus status;
  const DWORD type = ::GetFileType(handle);
  if (type != FILE_TYPE_DISK) {
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) {
      FailWithLastError();
      return std::nullopt;
    }
    status.kind = FileKind::Other;  // a console, a pipe or a device
    status.permissions = 0666;
    return status;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  if (!::GetFileInformationByHandle(handle, &info)) {
    FailWithLastError();
    return std::nullopt;
  }
  const bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  const bool readOnly = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
  status.kind = directory ? FileKind::Directory : FileKind::Plain;
  const std::uint64_t size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  status.size = directory ? 0 : size;
  status.stamp.device = info.dwVolumeSerialNumber;
  status.stamp.inode = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.stamp.size = status.size;
  status.stamp.modifiedNs = UnixNanoseconds(info.ftLastWriteTime);
  status.permissions = (readOnly ? 0444u : 0644u) | (directory ? 0111u : 0u);
  return status;
}

/// Writes all of `text` to `handle`: a console gets it as UTF-16, so that any code page
/// shows UTF-8 right; anything else gets the bytes.
bool WriteAllTo(HANDLE handle, std::string_view text) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return FailWithErrno(EBADF);
  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) {
    const std::wstring wide = WideFromUtf8(text);
    for (std::size_t done = 0; done < wide.size();) {
      DWORD n = 0;
      if (!::WriteConsoleW(handle, wide.data() + done, PieceOf(std::min<std::size_t>(wide.size() - done, 8192)), &n,
                           nullptr))
        return FailWithLastError();
      if (n == 0) return FailWithErrno(EIO);
      done += n;
    }
    return true;
  }
  for (std::size_t done = 0; done < text.size();) {
    DWORD n = 0;
    if (!::WriteFile(handle, text.data() + done, PieceOf(text.size() - done), &n, nullptr)) return FailWithLastError();
    if (n == 0) return FailWithErrno(EIO);
    done += n;
  }
  return true;
}

/// FileRenameInfoEx, which the headers name only for Windows 10 1607 and later.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

/// Renames `from` over `to` as POSIX does, replacing a target that handles shared for
/// deleting hold open. False where the system or its file system offers no such rename.
bool RenameWithPosixSemantics(const std::wstring& from, const std::wstring& to) {
  const DWORD length = ::GetFullPathNameW(to.c_str(), 0, nullptr, nullptr);
  if (length == 0) return false;
  std::wstring target(length, L'\0');
  const DWORD written = ::GetFullPathNameW(to.c_str(), length, target.data(), nullptr);
  if (written == 0 || written >= length) return false;
  target.resize(written);
  const HANDLE file = ::CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::size_t nameBytes = target.size() * sizeof(wchar_t);
  std::vector<std::byte> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  // The flags share the first field with ReplaceIfExists, whatever Windows the headers name.
  const DWORD flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
  std::memcpy(buffer.data(), &flags, sizeof flags);
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(nameBytes);
  std::memcpy(info->FileName, target.data(), nameBytes);
  const bool renamed =
      ::SetFileInformationByHandle(file, kFileRenameInfoEx, info, static_cast<DWORD>(buffer.size())) != 0;
  ::CloseHandle(file);
  return renamed;
}

}  // namespace

File::~File() {
  // Callers read errno of a failure after the file has gone.
  const int error = errno;
  CloseHandleOf(fd_);
  errno = error;
}

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    CloseHandleOf(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool File::OpenRead(const std::string& path) {
  Close();
  fd_ = Open(path, GENERIC_READ, OPEN_EXISTING);
  return fd_ >= 0;
}

bool File::OpenReadWrite(const std::string& path) {
  Close();
  fd_ = OpenForWriting(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
  return fd_ >= 0;
}

bool File::Create(const std::string& path, std::uint32_t) {
  Close();
  fd_ = OpenForWriting(path, GENERIC_WRITE, CREATE_ALWAYS);
  return fd_ >= 0;
}

bool File::CreateReadWrite(const std::string& path, std::uint32_t) {
  Close();
  fd_ = OpenForWriting(path, GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS);
  return fd_ >= 0;
}

bool File::CreateNew(const std::string& path, std::uint32_t) {
  Close();
  // CREATE_NEW fails on any name already there, a link or junction too.
  fd_ = Open(path, GENERIC_WRITE, CREATE_NEW);
  return fd_ >= 0;
}

bool File::Close() {
  if (fd_ < 0) return true;
  const bool closed = ::CloseHandle(HandleOf(fd_)) != 0;
  fd_ = -1;
  return closed || FailWithLastError();
}

std::optional<FileStatus> File::Status() const {
  if (fd_ < 0) {
    FailWithErrno(EBADF);
    return std::nullopt;
  }
  return StatusOfHandle(HandleOf(fd_));
}

std::optional<std::uint64_t> File::Size() const {
  const std::optional<FileStatus> status = Status();
  if (!status) return std::nullopt;
  return status->size;
}

std::size_t File::ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
  auto* out = static_cast<char*>(data);
  const KeptPosition position(HandleOf(fd_));
  std::size_t done = 0;
  while (done < size) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!::ReadFile(HandleOf(fd_), out + done, PieceOf(size - done), &n, &at)) {
      FailReading(HandleOf(fd_));  // ERROR_HANDLE_EOF past the end: EIO, as a short read on POSIX
      break;
    }
    if (n == 0) {
      FailWithErrno(EIO);
      break;
    }
    done += n;
  }
  return done;
}

std::optional<std::size_t> File::ReadSome(void* data, std::size_t size) const {
  DWORD n = 0;
  if (::ReadFile(HandleOf(fd_), data, PieceOf(size), &n, nullptr)) return n;
  // A pipe whose writer has gone has ended.
  if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF) return 0;
  FailReading(HandleOf(fd_));
  return std::nullopt;
}

bool File::Write(const void* data, std::size_t size) const {
  const auto* in = static_cast<const char*>(data);
  for (std::size_t done = 0; done < size;) {
    DWORD n = 0;
    if (!::WriteFile(HandleOf(fd_), in + done, PieceOf(size - done), &n, nullptr)) return FailWriting();
    if (n == 0) return FailWithErrno(EIO);
    done += n;
  }
  return true;
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size) const {
  const auto* in = static_cast<const char*>(data);
  const KeptPosition position(HandleOf(fd_));
  for (std::size_t done = 0; done < size;) {
    OVERLAPPED at = At(offset + done);
    DWORD n = 0;
    if (!::WriteFile(HandleOf(fd_), in + done, PieceOf(size - done), &n, &at)) return FailWriting();
    if (n == 0) return FailWithErrno(EIO);
    done += n;
  }
  return true;
}

bool File::WriteAtForSync(std::uint64_t offset, const void* data, std::size_t size) const {
  // Windows has no call that only starts a write-back; the Sync that follows does it all.
  return WriteAt(offset, data, size);
}

bool File::Sync() const {
  if (::FlushFileBuffers(HandleOf(fd_))) return true;
  if (::GetLastError() != ERROR_ACCESS_DENIED) return FailWithLastError();
  // A handle opened for reading may not flush on Windows: one for writing to the same file.
  const HANDLE writable = ::ReOpenFile(HandleOf(fd_), GENERIC_WRITE, kShareAll, 0);
  if (writable == INVALID_HANDLE_VALUE) return FailWithLastError();
  const bool flushed = ::FlushFileBuffers(writable) != 0 || FailWithLastError();
  ::CloseHandle(writable);
  return flushed;
}

void File::DropCachedPages() const {}

bool File::SetPermissions(std::uint32_t permissions) const {
  FILE_BASIC_INFO info = {};
  if (!::GetFileInformationByHandleEx(HandleOf(fd_), FileBasicInfo, &info, sizeof info)) return FailWithLastError();
  if (permissions & 0200)
    info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  else
    info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;  // 0 would change nothing
  return ::SetFileInformationByHandle(HandleOf(fd_), FileBasicInfo, &info, sizeof info) != 0 || FailWithLastError();
}

bool File::SetOwner(std::uint32_t, std::uint32_t) const { return true; }

std::optional<FileStatus> StatusOfPath(const std::string& path) {
  // No access asked for: the attributes can be read of a file another process holds.
  const HANDLE handle = ::CreateFileW(WideFromUtf8(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    FailWithLastError();
    return std::nullopt;
  }
  std::optional<FileStatus> status = StatusOfHandle(handle);
  const int error = errno;
  ::CloseHandle(handle);
  errno = error;
  return status;
}

bool RenameFile(const std::string& from, const std::string& to) {
  const std::wstring wideFrom = WideFromUtf8(from), wideTo = WideFromUtf8(to);
  if (::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD error = ::GetLastError();
  // The target held open elsewhere (a level a job still reads while its new one goes in).
  if ((error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && RenameWithPosixSemantics(wideFrom, wideTo))
    return true;
  return FailWithWin32Error(error);
}

bool RemoveFile(const std::string& path) {
  return ::DeleteFileW(WideFromUtf8(path).c_str()) != 0 || FailWithLastError();
}

bool SyncDirectory(const std::string& directory) {
  // A rename with MOVEFILE_WRITE_THROUGH is on disk when it returns; a directory has no
  // entries to flush of its own. Only whether it is one is told.
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(directory).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FailWithLastError();
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return FailWithErrno(ENOTDIR);
  return true;
}

bool WriteLastWords(std::string_view text) {
  const int saved = ::_dup(2);
  const int nowhere = ::_open("NUL", _O_WRONLY);
  if (saved < 0 || nowhere < 0) return WriteStandardError(text);
  (void)::_dup2(nowhere, 1);
  (void)::_dup2(nowhere, 2);
  const HANDLE nul = reinterpret_cast<HANDLE>(::_get_osfhandle(nowhere));
  ::SetStdHandle(STD_OUTPUT_HANDLE, nul);
  ::SetStdHandle(STD_ERROR_HANDLE, nul);
  return WriteAllTo(reinterpret_cast<HANDLE>(::_get_osfhandle(saved)), text);
}

bool WriteStandardError(std::string_view text) { return WriteAllTo(::GetStdHandle(STD_ERROR_HANDLE), text); }

}  // namespace platform
