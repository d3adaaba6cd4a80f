#pragma once
// terrain/theater.map: a fixed part, a table of level sizes and an optional 12-byte tail
// (flags, origin longitude, origin latitude).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "terrain/terrain_post.h"

namespace terrain {

inline constexpr std::size_t kMapFixedBytes = 1052;  ///< up to and including the palette
inline constexpr std::size_t kMapTailBytes = 12;
inline constexpr float kDefaultOriginLongitude = 123.0f;
inline constexpr float kDefaultOriginLatitude = 33.84375f;

/// The post layout a header's flags give: bit 0 set, 9-byte posts; clear, 7-byte posts.
constexpr PostLayout LayoutOfFlags(std::uint32_t flags) {
  return (flags & 1u) != 0 ? PostLayout::Nine : PostLayout::Seven;
}

/// One entry of the level table: the size along a side and a second, uninterpreted value.
struct LevelSize {
  std::int32_t side = 0;
  std::int32_t second = 0;
  friend bool operator==(const LevelSize&, const LevelSize&) = default;
};

/// The header of a theater.
struct TheaterMapHeader {
  float feet = 0;
  std::uint32_t extra1 = 0;
  std::uint32_t extra2 = 0;
  std::int32_t meaSize = 0;
  std::int32_t levelCount = 0;
  std::int32_t nearTexturedLod = 0;
  std::int32_t farTexturedLod = 0;
  std::array<std::uint8_t, 1024> palette{};
  std::vector<LevelSize> levelSizes;  ///< levelCount entries, level 0 first
  /// Bytes present after the level table, at most 12. The tail is complete at 12; readers
  /// differ on partial tails, so they decide from this count.
  std::size_t tailBytes = 0;
  std::uint32_t flags = 0;                         ///< 0 unless the tail holds it
  float originLongitude = kDefaultOriginLongitude;  ///< default unless the tail holds it
  float originLatitude = kDefaultOriginLatitude;

  /// Bit 0 of flags: 9-byte posts.
  bool NinePostLayout() const { return LayoutOfFlags(flags) == PostLayout::Nine; }
};

/// Why a header could not be read.
enum class MapError {
  None,
  TruncatedFixedPart,
  NegativeLevelCount,
  TruncatedLevelTable,
  CannotOpen,        ///< ReadTheaterMap only: the file could not be opened or read
  FeetNotPositive,   ///< ReadTheaterMap only: `feet` is not a finite number above 0
};

/// The header's fields, in file order.
enum class MapField {
  Feet, Extra1, Extra2, MeaSize, LevelCount, NearTexturedLod, FarTexturedLod, Palette, LevelSizes,
};

/// Result of parsing a header.
struct MapParse {
  std::optional<TheaterMapHeader> header;
  MapError error = MapError::None;
  /// The field the error is in: the one a truncated file ends inside, LevelCount for a
  /// negative count, Feet for a bad `feet`.
  MapField field = MapField::Feet;
  int systemError = 0;  ///< errno of CannotOpen
  std::uint64_t fileBytes = 0;  ///< size of what was parsed (ReadTheaterMap: of the file)
};

/// Parses header bytes. Partial tails fill what they hold: 4 bytes give flags, 8 bytes
/// flags and longitude, 12 bytes all three; tailBytes tells how many were there.
MapParse ParseTheaterMapHeader(std::span<const std::uint8_t> bytes);

/// Encodes a header; the tail is written when `withTail` is set.
std::vector<std::uint8_t> EncodeTheaterMapHeader(const TheaterMapHeader& header, bool withTail);

/// A short English description of a parse error.
const char* MapErrorText(MapError error);

/// The field's name as the format calls it ("feet", "levelCount", ...).
const char* MapFieldName(MapField field);

/// Reads and parses the header file at `path`, reading no more than the header can hold.
/// Besides the parse errors, a file that cannot be read is CannotOpen and a `feet` that is
/// not a finite positive number is FeetNotPositive (every use of the header scales by it).
MapParse ReadTheaterMap(const std::string& path);

/// One line for a refused header: what is wrong and in which field, e.g. "the file ends
/// inside levelSizes (6 levels need 1100 bytes, the file has 1060)". The caller adds the
/// path.
std::string DescribeMapError(const MapParse& parse);

}  // namespace terrain
