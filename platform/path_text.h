#pragma once
// Paths the programs compose and take apart, in this system's own form: joined with its
// separator ('\' on Windows, '/' elsewhere) and split at any separator it accepts (on
// Windows both '\' and '/'). The simulator's own paths, and the bytes its files hold, are
// not made here: they keep the form their formats give them.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

/// The separators of a system's paths. Every function takes one, this system's by default,
/// so either system's rules can be tried on the other.
struct PathStyle {
  char separator;    ///< written between a directory and what lies below it
  char alternate;    ///< accepted as well when a path is split (equal to `separator` if none)
  bool driveRoots;   ///< "X:" followed by a separator is the root of a drive
};

/// POSIX: '/' only, no drives.
inline constexpr PathStyle kPosixPaths{'/', '/', false};
/// Windows: '\' written, '/' accepted too, "C:\" a root.
inline constexpr PathStyle kWindowsPaths{'\\', '/', true};
#ifdef _WIN32
/// The style of this system's paths.
inline constexpr PathStyle kNativePaths = kWindowsPaths;
#else
/// The style of this system's paths.
inline constexpr PathStyle kNativePaths = kPosixPaths;
#endif
/// The separator this system's composed paths are joined with.
inline constexpr char kPathSeparator = kNativePaths.separator;

/// True when `c` separates two components of a path of `style`.
constexpr bool IsPathSeparator(char c, PathStyle style = kNativePaths) {
  return c == style.separator || c == style.alternate;
}

/// The position of the last separator of `path`, or npos when it has none.
constexpr std::size_t LastSeparator(std::string_view path, PathStyle style = kNativePaths) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (IsPathSeparator(path[i - 1], style)) return i - 1;
  return std::string_view::npos;
}

/// `relative`, written with '/' as the programs' texts write the names below a theater
/// ("terrain/theater.map"), in `style`: each '/' becomes its separator.
inline std::string InStyle(std::string_view relative, PathStyle style = kNativePaths) {
  std::string path(relative);
  for (char& c : path)
    if (c == '/') c = style.separator;
  return path;
}

/// `dir`, one separator and `relative` (written with '/', see InStyle), the separator left
/// out when `dir` is empty or already ends in one.
inline std::string JoinPath(std::string_view dir, std::string_view relative, PathStyle style = kNativePaths) {
  std::string path(dir);
  if (!path.empty() && !IsPathSeparator(path.back(), style)) path.push_back(style.separator);
  return path + InStyle(relative, style);
}

/// `dir` exactly as given, always one separator, then `relative` (written with '/', see
/// InStyle): the form the messages show, the user's directory recognisable in front.
inline std::string JoinPathAlways(std::string_view dir, std::string_view relative, PathStyle style = kNativePaths) {
  std::string path(dir);
  path.push_back(style.separator);
  return path + InStyle(relative, style);
}

/// The directory that holds `path`: everything before its last separator; "." when it has
/// none; the root itself ("/", and on Windows "\" or "C:\") for a name just below a root.
inline std::string DirectoryOf(std::string_view path, PathStyle style = kNativePaths) {
  const std::size_t slash = LastSeparator(path, style);
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return std::string(path.substr(0, 1));
  if (style.driveRoots && slash == 2 && path[1] == ':') return std::string(path.substr(0, 3));
  return std::string(path.substr(0, slash));
}

}  // namespace platform
