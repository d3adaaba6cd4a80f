#pragma once
// What one level holds, read off its files without changing them: its size, how many of
// its block positions share a stored copy, the range of its elevations and which tilt
// encoding its normals use.

#include <cstdint>
#include <string_view>

#include "terrain/level_reader.h"

namespace scope {

/// The tilt encoding a level's normals use, as far as its bytes tell.
enum class TiltEncoding {
  Unknown,   ///< the bytes fit neither encoding, or there are no posts to judge by
  Steps256,  ///< some tilt is above 63, which the 64-step encoding never stores
  Steps64,   ///< every tilt is 63 or less and the border posts, level ground, hold 0
};

/// The encoding's name in reports: "256", "64" or "unknown".
std::string_view TiltEncodingName(TiltEncoding encoding);

/// The facts of one level.
struct LevelSurvey {
  int blocksPerSide = 0;
  std::uint64_t blocks = 0;          ///< block positions, blocksPerSide squared
  std::uint64_t distinctBlocks = 0;  ///< stored copies the positions name
  std::uint64_t sharedBlocks = 0;    ///< stored copies named by more than one position
  int minElevation = 0;              ///< over every post of every position, signed feet
  int maxElevation = 0;
  double meanElevation = 0;
  TiltEncoding tilt = TiltEncoding::Unknown;
};

/// Surveys the level open in `level`, whose blocks must all lie inside its file (as
/// terrain::CheckLevelGeometry makes sure).
LevelSurvey SurveyLevel(const terrain::LevelReader& level);

/// The tilt encoding judged from the tilt bytes: `maxTilt` the largest of all posts,
/// `borderTiltsZero` whether every post on the level's outer rows and columns holds 0.
TiltEncoding JudgeTiltEncoding(bool anyPost, int maxTilt, bool borderTiltsZero);

}  // namespace scope
