#pragma once
// Names of a theater's terrain files.

#include <string>
#include <string_view>

namespace terrain {

/// How a theater directory and a file below it are joined, with this system's separator
/// ('/'; '\' on Windows, where a directory may end in either).
enum class DirJoin {
  SlashIfMissing,  ///< one separator unless the directory is empty or already ends in one
  AlwaysSlash,     ///< always one separator, the directory kept exactly as it was given
};

/// The offset file of a post-block file: the character two places from the end ("l" of
/// ".lN") replaced with "o". Paths shorter than two characters come back unchanged.
std::string OffsetPathFor(std::string_view levelPath);

/// <theaterDir>/terrain/theater.l<N> with this system's separators.
std::string LevelPath(std::string_view theaterDir, int level, DirJoin join = DirJoin::SlashIfMissing);

/// <theaterDir>/terrain/theater.o<N>, the offset file of LevelPath(theaterDir, level, join).
std::string OffsetPath(std::string_view theaterDir, int level, DirJoin join = DirJoin::SlashIfMissing);

/// <theaterDir>/terrain/theater.map.
std::string MapPath(std::string_view theaterDir, DirJoin join = DirJoin::SlashIfMissing);

}  // namespace terrain
