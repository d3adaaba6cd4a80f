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

/// How an argument with a leading "/" is taken.
enum class SlashArguments {
  /// Always an option word (Windows, where "/" never starts a path).
  AreOptions,
  /// An option word only when it is one of the program's words; else a plain argument,
  /// so that an absolute path such as "/home/me/theater" is a theater directory (POSIX).
  AreOptionsOrPaths,
};

#ifdef _WIN32
inline constexpr SlashArguments kPlatformSlashArguments = SlashArguments::AreOptions;
#else
inline constexpr SlashArguments kPlatformSlashArguments = SlashArguments::AreOptionsOrPaths;
#endif

/// Handles each argument in order. A leading "/" or "-" (one character) makes the rest an
/// option word; anything else is a plain argument, so "auto" without a prefix is a plain
/// argument and becomes the theater directory when it is the first one.
BuilderCommandLine ParseBuilderCommandLine(const std::vector<std::string_view>& args,
                                           SlashArguments slash = kPlatformSlashArguments);

}  // namespace lodforge
