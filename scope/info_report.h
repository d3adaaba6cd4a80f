#pragma once
// What `theaterscope info` tells about a theater: the header's fields, the post layout,
// per level its size, block sharing, elevation range and tilt encoding, the far-tile
// count and the size of the texture set; as text for a person or one JSON object.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scope/level_survey.h"
#include "scope/theater_levels.h"
#include "terrain/theater_map_header.h"

namespace scope {

/// One level of the report.
struct LevelInfo {
  int level = 0;
  bool present = false;
  std::string problem;                ///< why a present level could not be surveyed
  std::optional<LevelSurvey> survey;  ///< when it could
};

/// Everything the report says.
struct TheaterInfo {
  std::string dir;
  std::optional<terrain::TheaterMapHeader> header;
  std::string headerProblem;  ///< theater.map's path and what is wrong with it
  std::array<LevelInfo, kLevels> levels;
  std::optional<std::uint32_t> farTileCount;  ///< the count at byte 1024 of farTiles.pal
  std::optional<std::uint64_t> farTilesRawTiles;  ///< farTiles.raw's size in 1024-byte tiles
  std::optional<int> textureSets;   ///< sets of texture.bin
  std::optional<int> textureTiles;  ///< tiles of texture.bin (its records in the catalogue)
  std::string textureProblem;       ///< texture.bin's path and why it cannot be read

  /// True when something that is there could not be read.
  bool AnyProblem() const;
};

/// Reads the theater below `dir`; read-only.
TheaterInfo GatherTheaterInfo(const std::string& dir);

/// The report for a person, a line per fact.
std::string FormatInfoText(const TheaterInfo& info);

/// The report as one JSON object (keys in a fixed order, numbers exactly as read).
std::string FormatInfoJson(const TheaterInfo& info);

}  // namespace scope
