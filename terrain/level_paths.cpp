/*
 * Builds the names of a theater's level, offset and map files by joining a fixed relative name to
 * the directory, and derives an offset file's name from its level file's name.
 */
#include "terrain/level_paths.h"

#include "platform/path_text.h"

namespace terrain {

std::string OffsetPathFor(std::string_view levelPath) {
  std::string path(levelPath);
  // Relies on a one-digit level number: in "theater.l2" the second character from the end is the
  // "l".
  if (path.size() >= 2) path[path.size() - 2] = 'o';
  return path;
}

static std::string Join(std::string_view dir, std::string_view rest, DirJoin join) {
  return join == DirJoin::AlwaysSlash ? platform::JoinPathAlways(dir, rest) : platform::JoinPath(dir, rest);
}

std::string LevelPath(std::string_view theaterDir, int level, DirJoin join) {
  return Join(theaterDir, "terrain/theater.l" + std::to_string(level), join);
}

std::string OffsetPath(std::string_view theaterDir, int level, DirJoin join) {
  return Join(theaterDir, "terrain/theater.o" + std::to_string(level), join);
}

std::string MapPath(std::string_view theaterDir, DirJoin join) {
  return Join(theaterDir, "terrain/theater.map", join);
}

}  // namespace terrain
