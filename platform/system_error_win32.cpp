/*
 * Turns Win32 errors into errno values and keeps, per thread, the pair last given out, so that the
 * system's message can be fetched afterwards. A failing call ends in FailWithWin32Error, which
 * stores the pair and sets errno; Win32TextForErrno answers only while the errno it is asked about
 * equals the stored one. FailWithErrno clears the pair, so an older Win32 text does not attach
 * itself to an unrelated failure.
 */
#include "platform/system_error_win32.h"

#include <cerrno>

#include "platform/wide_text_win32.h"

namespace platform {

namespace {

// The last Win32 error this thread's platform calls met, and the errno it was given as.
thread_local DWORD lastError = 0;
thread_local int lastErrno = 0;

struct ErrorMatch {
  DWORD error;
  int code;
};

// Several errors share one errno: ERROR_ACCESS_DENIED and ERROR_SHARING_VIOLATION both give
// EACCES. The errno therefore cannot be turned back, which is why the Win32 error is remembered
// beside it.
constexpr ErrorMatch kMatches[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_NET_NAME, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_NETWORK_ACCESS_DENIED, EACCES},
    {ERROR_CURRENT_DIRECTORY, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_PRIVILEGE_NOT_HELD, EPERM},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_DIR_NOT_EMPTY, ENOTEMPTY},
    {ERROR_NOT_SAME_DEVICE, EXDEV},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_INVALID_PARAMETER, EINVAL},
    {ERROR_NEGATIVE_SEEK, EINVAL},
    {ERROR_INVALID_FUNCTION, EINVAL},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_CANT_RESOLVE_FILENAME, ELOOP},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_COMMITMENT_LIMIT, ENOMEM},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_HANDLE_EOF, EIO},
    {ERROR_OPERATION_ABORTED, EINTR},
};

}  // namespace

int ErrnoOfWin32Error(DWORD error) {
  for (const ErrorMatch& match : kMatches)
    if (match.error == error) return match.code;
  return EIO;
}

bool FailWithWin32Error(DWORD error) {
  lastError = error;
  lastErrno = ErrnoOfWin32Error(error);
  errno = lastErrno;
  return false;
}

// Call it straight after the failing call, before another API call replaces the thread's last
// error.
bool FailWithLastError() { return FailWithWin32Error(::GetLastError()); }

bool FailWithErrno(int code) {
  lastError = 0;
  lastErrno = 0;
  errno = code;
  return false;
}

std::optional<std::string> Win32TextForErrno(int code) {
  // After ERROR_SHARING_VIOLATION a `code` of EACCES passes, while ENOENT gives nothing.
  if (lastError == 0 || code == 0 || code != lastErrno) return std::nullopt;
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores its own buffer's address through the cast pointer, and
  // LocalFree must release it.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, lastError,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  if (length == 0 || buffer == nullptr) return std::nullopt;
  std::string text = Utf8FromWide(std::wstring_view(buffer, length));
  ::LocalFree(buffer);
  // One line as strerror gives it: no line break and no full stop at its end.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace platform
