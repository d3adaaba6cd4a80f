#pragma once
// A theater's level pairs opened read-only, each only after its files were found to fit
// the post layout theater.map gives, so that nothing reads a level at a guessed size.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "terrain/level_geometry.h"
#include "terrain/level_reader.h"
#include "terrain/theater_map_header.h"

namespace scope {

/// Levels a theater can hold, 0 (finest) to 5.
inline constexpr int kLevels = 6;

/// One level pair as found.
struct TheaterLevel {
  int level = 0;
  std::string levelPath;   ///< terrain/theater.lN
  std::string offsetPath;  ///< terrain/theater.oN
  bool levelExists = false;
  bool offsetExists = false;
  terrain::LevelGeometry geometry;
  /// The message of a failed geometry check, naming the file; empty when the pair fits.
  std::string problem;
  /// Both files fit the layout and hold no block: a coarse level of a theater too small
  /// for it. Nothing can map an empty file, so no reader is open.
  bool empty = false;
  /// Open read-only when both files exist, fit the layout and hold blocks; else null.
  std::unique_ptr<terrain::LevelReader> reader;

  bool Present() const { return levelExists || offsetExists; }
};

/// The header and the level pairs of a theater.
struct TheaterFiles {
  std::string dir;
  std::string mapPath;
  terrain::MapParse map;          ///< header present when theater.map could be read
  std::array<TheaterLevel, kLevels> levels;
};

/// Reads theater.map below `dir` and opens every level pair that is there. A header that
/// cannot be read leaves every level closed.
TheaterFiles OpenTheater(const std::string& dir);

}  // namespace scope
