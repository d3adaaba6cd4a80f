/*
 * Measures a terrain level in one pass over its block positions. SurveyLevel visits the posts of
 * each position, gathers the elevation range and sum, the largest tilt and the state of the
 * border, and counts how often each stored block is used. JudgeTiltEncoding then derives the
 * encoding from the tilt findings.
 */
#include "scope/level_survey.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "terrain/block_fields.h"

namespace scope {

std::string_view TiltEncodingName(TiltEncoding encoding) {
  switch (encoding) {
    case TiltEncoding::Steps256: return "256";
    case TiltEncoding::Steps64: return "64";
    case TiltEncoding::Unknown: break;
  }
  return "unknown";
}

TiltEncoding JudgeTiltEncoding(bool anyPost, int maxTilt, bool borderTiltsZero) {
  if (!anyPost) return TiltEncoding::Unknown;
  if (maxTilt > 63) return TiltEncoding::Steps256;
  // Level ground is 0 in the 64-step encoding and 255 in the other; the border posts are
  // level ground in both recalculations, so they tell the two apart.
  return borderTiltsZero ? TiltEncoding::Steps64 : TiltEncoding::Unknown;
}

LevelSurvey SurveyLevel(const terrain::LevelReader& level) {
  LevelSurvey survey;
  const int side = level.BlocksPerSide();
  const int posts = level.PostsPerSide();
  const terrain::PostFields& fields = terrain::FieldsOf(level.Layout());
  survey.blocksPerSide = side;
  survey.blocks = static_cast<std::uint64_t>(side) * static_cast<std::uint64_t>(side);

  // Keyed by the block's address, so positions that name the same stored copy meet in one entry.
  // Two copies with equal bytes still count as distinct.
  std::unordered_map<const std::uint8_t*, int> uses;
  // A 32-bit sum would overflow on large levels: 70,000 posts at 32,767 ft already exceed it.
  std::int64_t sum = 0;
  std::uint64_t count = 0;
  int lowest = std::numeric_limits<int>::max(), highest = std::numeric_limits<int>::min();
  int maxTilt = 0;
  bool borderZero = true;
  for (int by = 0; by < side; ++by) {
    for (int bx = 0; bx < side; ++bx) {
      const std::uint8_t* block = level.Block(by * side + bx);
      // A position without a block still counts in survey.blocks, but adds nothing to the copies,
      // the elevations or the tilt.
      if (block == nullptr) continue;
      ++uses[block];
      for (int row = 0; row < terrain::kBlockSide; ++row) {
        for (int column = 0; column < terrain::kBlockSide; ++column) {
          const int index = terrain::PostIndex(column, row);
          const std::uint8_t* post = block + static_cast<std::size_t>(index) * fields.bytes;
          // The cast restores the sign of the stored bits: 0xFFEC becomes -20.
          const int elevation = static_cast<std::int16_t>(terrain::ReadElevationBits(post, fields));
          lowest = std::min(lowest, elevation);
          highest = std::max(highest, elevation);
          sum += elevation;
          ++count;
          const int tilt = post[fields.normalTilt];
          maxTilt = std::max(maxTilt, tilt);
          const int x = bx * terrain::kBlockSide + column, y = by * terrain::kBlockSide + row;
          if ((x == 0 || y == 0 || x == posts - 1 || y == posts - 1) && tilt != 0) borderZero = false;
        }
      }
    }
  }
  survey.distinctBlocks = uses.size();
  for (const auto& [block, n] : uses)
    if (n > 1) ++survey.sharedBlocks;
  // Without posts the two extremes still hold their starting values, so the survey keeps its zeros
  // and the division by zero is avoided.
  if (count > 0) {
    survey.minElevation = lowest;
    survey.maxElevation = highest;
    survey.meanElevation = static_cast<double>(sum) / static_cast<double>(count);
  }
  survey.tilt = JudgeTiltEncoding(count > 0, maxTilt, borderZero);
  return survey;
}

}  // namespace scope
