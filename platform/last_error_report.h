#pragma once
// A report of the last system error, shown in a message box with an optional prefix line
// and an optional suffix line (usually the path that failed).

#include <string>
#include <string_view>

#include "platform/messages.h"

namespace platform {

/// Captures the calling thread's last system error (errno) when made.
class LastErrorReport {
 public:
  LastErrorReport();
  explicit LastErrorReport(int code);

  int Code() const { return code_; }
  /// The system's text for the code, or "Error %i occurred (no further info)".
  const std::string& SystemText() const { return text_; }
  /// prefix + line break (when a prefix is given), the system text, line break + suffix
  /// (when a suffix is given).
  std::string Compose(std::string_view prefix, std::string_view suffix) const;
  /// Shows Compose(prefix, suffix) in a box with an OK button.
  void Show(Messages& messages, std::string_view caption, std::string_view prefix,
            std::string_view suffix, MessageIcon icon = MessageIcon::None) const;

 private:
  int code_;
  std::string text_;
};

/// The system's text for an error code, or the "no further info" text when it has none.
std::string SystemErrorText(int code);

}  // namespace platform
