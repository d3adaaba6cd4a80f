#pragma once
// The reason a program gives for a failed file operation, as SystemErrorText words it:
// strerror's text for the errno, on Windows the system's own text for the Win32 error the
// call met (FormatMessage), which differs from strerror's.

#include <cerrno>
#include <string>

#include "platform/last_error_report.h"
#include "platform/testing/system_abilities.h"

#ifdef _WIN32
#include "platform/system_error_win32.h"
#endif

namespace testing_support {

/// A file or folder that is not there (ERROR_FILE_NOT_FOUND).
inline constexpr unsigned long kFileNotFound = 2;
/// Access refused, as Windows answers for a folder opened as a file (ERROR_ACCESS_DENIED).
inline constexpr unsigned long kAccessDenied = 5;

/// The text for `code` after a call that failed with `win32Error` on Windows.
inline std::string FailureText(int code, unsigned long win32Error) {
#ifdef _WIN32
  platform::FailWithWin32Error(win32Error);
#else
  (void)win32Error;
#endif
  return platform::SystemErrorText(code);
}

}  // namespace testing_support
