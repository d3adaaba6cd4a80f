#pragma once
// The user's elevations as the importers hand them to the replacement: the coverage of the
// source (which cells, where) and one row-major grid of 16-bit values.
// Built by the DED import, the BMP import and the saved-file reader.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace elevtool {

/// A box of geographic degrees: south and north latitude, west and east longitude.
struct GeoRect {
  float south = 0;
  float north = 0;
  float west = 0;
  float east = 0;
};

/// One cell of a source, as the 40-byte record of a DED cell table holds it (ten
/// big-endian float32 values on file). A BMP or a saved grid is described by one record.
struct CoverageRecord {
  float south = 0;  ///< field 0: south latitude, degrees
  float north = 0;  ///< field 1: north latitude, degrees
  float west = 0;   ///< field 2: west longitude, degrees
  float east = 0;   ///< field 3: east longitude, degrees
  float unused4 = 0;
  float unused5 = 0;
  /// Field 6: elevations per profile (DED, e.g. 1201); image height H (BMP, until the
  /// walk sets it to the level's posts); posts per side (saved grid).
  float rows = 0;
  /// Field 7: profiles in the cell (DED, e.g. 1201 or 601); image width W (BMP, then the
  /// level's posts); posts per side (saved grid).
  float columns = 0;
  float unused8 = 0;
  float unused9 = 0;
};

/// Slots per side of the cell grid: it covers at most 20 x 20 whole degrees.
inline constexpr int kCellGridSide = 20;
/// A cell-grid slot that names no record.
inline constexpr std::int32_t kEmptySlot = -1;

/// Record index per whole degree, by longitude offset (first) and latitude offset (second)
/// from the truncated south-west corner of the coverage extent.
struct CellGrid {
  std::array<std::array<std::int32_t, kCellGridSide>, kCellGridSide> slots;
  CellGrid() { Clear(); }
  /// Every slot empty.
  void Clear() {
    for (auto& column : slots) column.fill(kEmptySlot);
  }
  std::int32_t& At(int lonOffset, int latOffset) { return slots[lonOffset][latOffset]; }
  std::int32_t At(int lonOffset, int latOffset) const { return slots[lonOffset][latOffset]; }
};

/// What a grid covers: its records, their order, their joint extent and the cell grid.
struct CoverageSet {
  std::vector<CoverageRecord> records;  ///< file order
  std::vector<std::int32_t> order;      ///< record indices, by south latitude then west longitude
  /// Minimum south, maximum north, minimum west, maximum east of all records.
  GeoRect extent;
  CellGrid cellGrid;

  /// A set of one record covering `box` with `rows` x `columns`, slot 0 naming it (the
  /// form a BMP and a saved elevation file take).
  static CoverageSet Single(const GeoRect& box, float rows, float columns) {
    CoverageSet set;
    CoverageRecord record;
    record.south = box.south;
    record.north = box.north;
    record.west = box.west;
    record.east = box.east;
    record.rows = rows;
    record.columns = columns;
    set.records.push_back(record);
    set.order.push_back(0);
    set.extent = box;
    set.cellGrid.At(0, 0) = 0;
    return set;
  }
};

/// Signed 16-bit elevations, row-major; rows counted from the south, columns from the west.
/// Hands out zeroed memory from calloc, which for large grids comes straight from the
/// system already zero, and leaves value-initialised elements alone: a grid of a few hundred
/// megabytes then costs no separate zero-filling pass.
template <typename T>
struct ZeroedAllocator {
  using value_type = T;
  ZeroedAllocator() = default;
  template <typename U>
  ZeroedAllocator(const ZeroedAllocator<U>&) {}
  T* allocate(std::size_t n) {
    void* p = std::calloc(n, sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) { std::free(p); }
  template <typename U>
  void construct(U*) {}  // calloc already zeroed it
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator&) { return true; }
};

/// Metres when built from DED or BMP, feet when read from a saved elevation file or
/// warped from a raster DEM.
/// `rows` and `columns` are the grid's real size, which users address it by: for a DED of a
/// single one-degree cell they are 1200 while the record's rows value is 1201.
struct ElevationGrid {
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::vector<std::int16_t, ZeroedAllocator<std::int16_t>> values;  ///< rows x columns, zero where nothing was filled
  /// The values are feet whatever the run (a raster DEM's grid).
  bool feet = false;
  /// Empty, or one per value: nonzero where the source has no value, and the post
  /// sampled there keeps its elevation (a raster DEM's nodata and what it does not cover).
  std::vector<std::uint8_t> absent;

  /// A zero-filled grid of `rowCount` x `columnCount`.
  static ElevationGrid Zeroed(std::int32_t rowCount, std::int32_t columnCount) {
    ElevationGrid grid;
    grid.rows = rowCount;
    grid.columns = columnCount;
    grid.values.resize(static_cast<std::size_t>(rowCount) * static_cast<std::size_t>(columnCount));
    return grid;
  }
  bool Empty() const { return values.empty(); }
  std::int16_t At(std::int32_t row, std::int32_t column) const {
    return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
  }
  std::int16_t& At(std::int32_t row, std::int32_t column) {
    return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(column)];
  }
  /// Frees the values (the job releases the grid after the replacement).
  void Release() {
    rows = columns = 0;
    feet = false;
    decltype(values)().swap(values);
    std::vector<std::uint8_t>().swap(absent);
  }
};

}  // namespace elevtool
