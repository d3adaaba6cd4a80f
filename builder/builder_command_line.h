#pragma once
// lodforge's command line: option words after a leading "/" or "-" (compared without
// regard to case) and one plain argument, the theater directory. A word the program does
// not know, or a second directory, makes the whole line one it refuses.
// lodforge's line is parsed here, in the engine, from main's argument words; it joins
// nothing, so a directory with blanks is the one argument it was given as.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace builder {

/// Why a command line is refused.
enum class LineFault {
  None,
  UnknownOption,    ///< an option word the program does not know
  SecondDirectory,  ///< a plain argument after the theater directory
};

struct BuilderCommandLine {
  std::string theaterDir;  ///< the first plain argument, empty when none was given
  int level3Only = 0;      ///< "l3only": skip levels 1 and 0
  int autoRun = 0;         ///< "auto": build as soon as the dialog is up
  int levels01Only = 0;    ///< "l01only": stop after levels 1 and 0
  bool showHelp = false;   ///< "help", "h" or "?" (also "--help"): print the usage and end
  bool showVersion = false;  ///< "version" (also "--version"): print the file version and end
  /// The first fault of the line and its argument as written; the program then does
  /// nothing but say so.
  LineFault fault = LineFault::None;
  std::string faultWord;
};

/// How an argument with a leading "/" is taken.
enum class SlashArguments {
  /// Always an option word (Windows, where "/" never starts a path).
  AreOptions,
  /// An option word when it is one of the program's words; a path when it names more
  /// than one level ("/home/me/theater") or something that exists ("/srv"); else an
  /// option word the program does not know ("/atuo") (POSIX).
  AreOptionsOrPaths,
};

#ifdef _WIN32
inline constexpr SlashArguments kPlatformSlashArguments = SlashArguments::AreOptions;
#else
inline constexpr SlashArguments kPlatformSlashArguments = SlashArguments::AreOptionsOrPaths;
#endif

/// Whether a path names something that exists (std::filesystem::exists by default).
using PathExists = std::function<bool(std::string_view path)>;

/// Handles each argument in order. A leading "/" or "-" (one character) makes the rest an
/// option word; anything else is a plain argument, so "auto" without a prefix is a plain
/// argument and becomes the theater directory when it is the first one.
BuilderCommandLine ParseBuilderCommandLine(const std::vector<std::string_view>& args,
                                           SlashArguments slash = kPlatformSlashArguments,
                                           const PathExists& exists = nullptr);

}  // namespace builder
