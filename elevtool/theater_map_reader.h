#pragma once
// theater.map as the elevation tool reads it, on top of the terrain library's reader: a
// header that ends early is reported by the box of the field it ends in, one whose `feet`
// is no finite positive number by a box naming the file and the field, and the level
// table is kept for levels 0 to 5 only.

#include <array>
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "terrain/terrain_post.h"
#include "terrain/theater_map_header.h"

namespace elevtool {

/// Levels the tool's tables hold.
inline constexpr int kLevelTableSize = 6;

/// What the tool keeps of the header.
struct TheaterMapInfo {
  float feet = 0;
  std::uint32_t extra1 = 0;
  std::uint32_t extra2 = 0;
  std::int32_t meaSize = 0;
  std::int32_t levelCount = 0;
  std::int32_t nearTexturedLod = 0;
  std::int32_t farTexturedLod = 0;
  std::array<std::uint8_t, 1024> palette{};
  /// First and second value of each levelSizes pair, levels 0 to 5; levels past the
  /// sixth are read over and not kept, levels the header lacks stay 0.
  std::array<std::int32_t, kLevelTableSize> levelSizeFirst{};
  std::array<std::int32_t, kLevelTableSize> levelSizeSecond{};
  std::uint32_t flags = 0;
  /// The caller seeds these (defaults or the command line's values); a complete tail
  /// replaces them.
  float originLongitude = terrain::kDefaultOriginLongitude;
  float originLatitude = terrain::kDefaultOriginLatitude;

  bool opened = false;     ///< the file could be opened
  bool tableRead = false;  ///< the fixed part and the level table were read whole, and are usable
  terrain::MapError error = terrain::MapError::None;  ///< why not, when not

  /// Bit 0 of flags: 9-byte posts; clear (or no tail): 7-byte posts.
  terrain::PostLayout Layout() const {
    return terrain::LayoutOfFlags(flags);
  }
};

/// Reads `path` into `info`. True only when the whole header with its tail was read. A
/// file that cannot be opened, or a header that ends after its level table (or inside the
/// tail), returns false without a message; a header that ends earlier (or holds a negative
/// level count) shows the box of the field at fault with `path` on the line under its
/// text, and a `feet` that is not a finite
/// number above 0 the box naming the file and the field. Without a complete tail `flags`
/// is 0 and the origin values not read keep what the caller put there.
bool ReadTheaterMap(const std::string& path, TheaterMapInfo& info, platform::Messages& messages);

}  // namespace elevtool
