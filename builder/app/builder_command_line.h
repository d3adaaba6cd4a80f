#pragma once
// lodforge's command line: option words after a leading "/" or "-" (compared without
// regard to case) and the first plain argument as the theater directory.

#include <string>
#include <string_view>
#include <vector>

namespace lodforge {

struct BuilderCommandLine {
  std::string theaterDir;  ///< the first plain argument, empty when none was given
  int level3Only = 0;      ///< "l3only": skip levels 1 and 0
  int autoRun = 0;         ///< "auto": build as soon as the dialog is up
  int levels01Only = 0;    ///< "l01only": stop after levels 1 and 0
  bool showHelp = false;   ///< "help", "h" or "?": print the usage and end
  bool showVersion = false;  ///< "version": print the file version and end
  /// Option words that mean nothing here, as written (prefix included); they are ignored.
  std::vector<std::string> ignoredOptions;
};

/// Handles each argument in order. A leading "/" or "-" (one character) makes the rest an
/// option word; anything else is a plain argument, so "auto" without a prefix is a plain
/// argument and becomes the theater directory when it is the first one.
BuilderCommandLine ParseBuilderCommandLine(const std::vector<std::string_view>& args);

}  // namespace lodforge
