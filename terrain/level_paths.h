#pragma once
// Names of a theater's terrain files.

#include <string>
#include <string_view>

namespace terrain {

/// The offset file of a post-block file: the character two places from the end ("l" of
/// ".lN") replaced with "o". Paths shorter than two characters come back unchanged.
std::string OffsetPathFor(std::string_view levelPath);

/// <theaterDir>/terrain/theater.l<N> with '/' separators.
std::string LevelPath(std::string_view theaterDir, int level);

/// <theaterDir>/terrain/theater.map.
std::string MapPath(std::string_view theaterDir);

}  // namespace terrain
