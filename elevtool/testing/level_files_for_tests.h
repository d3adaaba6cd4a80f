#pragma once
// Small level pairs written straight to disk for the tests: identical blocks stored once,
// stored copies in the reverse order of first use (so offsets do not ascend).

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"
#include "terrain/terrain_post.h"
#include "terrain/theater_map_header.h"

namespace elevtool::testing_levels {

using PostAt = std::function<terrain::TerrainPost(int x, int y)>;

/// Writes `levelPath` (theater.lN or <base>.lN) and its offset file.
inline void WriteLevel(const std::string& levelPath, int blocks, terrain::PostLayout layout, const PostAt& post) {
  const std::size_t postBytes = terrain::PostBytes(layout);
  std::vector<std::vector<std::uint8_t>> unique;
  std::map<std::vector<std::uint8_t>, std::size_t> seen;
  std::vector<std::size_t> uniqueOf;
  for (int by = 0; by < blocks; ++by)
    for (int bx = 0; bx < blocks; ++bx) {
      std::vector<std::uint8_t> block(terrain::BlockBytes(layout));
      for (int py = 0; py < 16; ++py)
        for (int px = 0; px < 16; ++px)
          terrain::EncodePost(post(16 * bx + px, 16 * by + py), block.data() + (16 * py + px) * postBytes, layout);
      auto [it, added] = seen.emplace(block, unique.size());
      if (added) unique.push_back(block);
      uniqueOf.push_back(it->second);
    }
  std::vector<std::uint8_t> level, offsets(4 * uniqueOf.size());
  std::vector<std::uint32_t> offsetOf(unique.size());
  for (std::size_t k = unique.size(); k-- > 0;) {
    offsetOf[k] = static_cast<std::uint32_t>(level.size());
    level.insert(level.end(), unique[k].begin(), unique[k].end());
  }
  for (std::size_t b = 0; b < uniqueOf.size(); ++b) terrain::WriteU32LE(offsets.data() + 4 * b, offsetOf[uniqueOf[b]]);
  testing_support::WriteBytes(levelPath, level);
  std::string offsetPath = levelPath;
  offsetPath[offsetPath.size() - 2] = 'o';
  testing_support::WriteBytes(offsetPath, offsets);
}

/// A theater.map of six levels for `level2Blocks`, with or without its tail.
inline void WriteMap(const std::string& path, int level2Blocks, float feet, terrain::PostLayout layout,
                     bool withTail = true, float originLongitude = 124.5f, float originLatitude = 35.25f) {
  terrain::TheaterMapHeader header;
  header.feet = feet;
  header.levelCount = 6;
  for (int level = 0; level < 6; ++level)
    header.levelSizes.push_back({16 * level2Blocks * 4 >> level, level});
  header.flags = layout == terrain::PostLayout::Nine ? 1u : 0u;
  header.originLongitude = originLongitude;
  header.originLatitude = originLatitude;
  testing_support::WriteBytes(path, terrain::EncodeTheaterMapHeader(header, withTail));
}

}  // namespace elevtool::testing_levels
