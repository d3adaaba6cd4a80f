#pragma once
// Windows only: the Win32 errors the platform meets, given to callers as the errno values
// they test (ENOENT, EACCES, ...), with the Win32 error itself kept for its own text.

#include <windows.h>

#include <optional>
#include <string>

namespace platform {

/// The errno value that stands for the Win32 error `error` (EIO for one without a match).
int ErrnoOfWin32Error(DWORD error);

/// Sets errno to the value standing for `error` and remembers, for the calling thread,
/// that `error` is what it stands for. Returns false, so a failing call can end in it.
bool FailWithWin32Error(DWORD error);
/// FailWithWin32Error(GetLastError()).
bool FailWithLastError();
/// Sets errno to `code` where no Win32 error lies behind it, forgetting the one remembered.
bool FailWithErrno(int code);

/// The system's own text (one line, no full stop at its end, as strerror gives it) of the
/// Win32 error last remembered on this thread, when `code` is the errno it was given as.
std::optional<std::string> Win32TextForErrno(int code);

}  // namespace platform
