#include "platform/last_error_report.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>

#ifdef _WIN32
#include "platform/system_error_win32.h"
#endif

namespace platform {

std::string SystemErrorText(int code) {
#ifdef _WIN32
  // The errno stands for a Win32 error the platform met: the system's words for that one.
  if (std::optional<std::string> text = Win32TextForErrno(code)) return *std::move(text);
#endif
  if (code != 0) {
    char buffer[256] = {};
#ifdef _WIN32
    const char* text = strerror_s(buffer, sizeof buffer, code) == 0 ? buffer : nullptr;
#else
    // The GNU strerror_r returns its text; it may or may not use the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
#endif
    if (text != nullptr && *text != '\0' && std::strncmp(text, "Unknown error", 13) != 0)
      return text;
  }
  char fallback[64];
  std::snprintf(fallback, sizeof fallback, "Error %i occurred (no further info)", code);
  return fallback;
}

LastErrorReport::LastErrorReport() : LastErrorReport(errno) {}

LastErrorReport::LastErrorReport(int code) : code_(code), text_(SystemErrorText(code)) {}

std::string LastErrorReport::Compose(std::string_view prefix, std::string_view suffix) const {
  std::string text;
  if (!prefix.empty()) {
    text.append(prefix);
    text.push_back('\n');
  }
  text.append(text_);
  if (!suffix.empty()) {
    text.push_back('\n');
    text.append(suffix);
  }
  return text;
}

void LastErrorReport::Show(Messages& messages, std::string_view caption, std::string_view prefix,
                           std::string_view suffix, MessageIcon icon) const {
  messages.Show(caption, Compose(prefix, suffix), icon, MessageButtons::Ok);
}

}  // namespace platform
