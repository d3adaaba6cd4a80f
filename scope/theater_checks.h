#pragma once
// The consistency rules the tools rely on, checked over a theater without changing it:
// the level pairs fit the header's post layout (square offset files, offsets aligned and
// inside), levelSizes matches them, farTiles.pal counts the tiles farTiles.raw holds,
// every texture id of the fine levels has its thumbnail in texture.zip, and the stored
// normals are one of the tools' recalculations.

#include <string>
#include <vector>

namespace scope {

/// One thing wrong, about one file.
struct Finding {
  std::string file;  ///< the path of the file at fault
  std::string line;  ///< the whole line to print, starting with a path
};

/// Whose normals one level holds.
struct NormalVerdict {
  int level = 0;
  std::string line;  ///< the level file's path, ": " and the verdict
};

/// What a check found.
struct TheaterCheck {
  std::vector<Finding> findings;       ///< in the order the rules run, level 0 first
  std::vector<NormalVerdict> normals;  ///< one per level pair that is there
  bool Clean() const { return findings.empty(); }
};

/// Checks the theater below `dir`; read-only.
TheaterCheck CheckTheater(const std::string& dir);

}  // namespace scope
