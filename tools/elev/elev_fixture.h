#pragma once
// Generated elevation sources for meshmend's tests and benchmarks: MultiGen DED files of
// one-degree cells and 24-bit (or deliberately other) BMP images.
//
// DED layout written: bytes 0-3 the summary offset (big-endian 144 unless asked for
// little-endian), 4-7 "SSYS", at the summary offset the cell count K and the minimum and
// maximum elevation, from 160 the K records, then the cells' profiles, each profile `rows`
// big-endian int16 south to north, profiles west to east, cells in table order.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace elev_fixtures {

/// How DED elevations are chosen.
enum class DedPattern {
  Ramp,    ///< a value that changes with every row, column and cell (placement tests)
  Relief,  ///< smooth seeded hills over the whole area (benchmarks, demos)
  Constant,
};

struct DedOptions {
  int south = 34;              ///< south latitude of the south-west cell, whole degrees
  int west = 123;              ///< west longitude of the south-west cell, whole degrees
  int latitudeCells = 1;       ///< cells south to north
  int longitudeCells = 1;      ///< cells west to east
  float cellDegrees = 1.0f;    ///< side of a cell in degrees (2 makes two-degree cells)
  int rows = 1201;             ///< elevations per profile
  int columns = 1201;          ///< profiles per cell
  DedPattern pattern = DedPattern::Ramp;
  std::int16_t constant = 0;   ///< the value of DedPattern::Constant
  std::uint32_t seed = 1;
  bool littleEndianOffset = false;  ///< summary offset stored little-endian
  bool lowerCaseMagic = false;      ///< "ssys"
  bool fileOrderReversed = false;   ///< cell table from north-east to south-west
  /// Cells left out of the table, as (latitude index, longitude index) from the south-west.
  std::vector<std::pair<int, int>> missingCells;
};

/// Elevation in metres of row `row` of profile `column` of cell (latCell, lonCell).
std::int16_t DedSample(const DedOptions& options, int latCell, int lonCell, int column, int row);

/// The cells written, in table order, as (latitude index, longitude index).
std::vector<std::pair<int, int>> DedCellOrder(const DedOptions& options);

/// False, with `error` saying why, when the options are out of range.
bool ValidDedOptions(const DedOptions& options, std::string* error);

/// The whole file in memory (small files for tests); empty when the options are out of range.
std::vector<std::uint8_t> MakeDedBytes(const DedOptions& options);

/// Writes the file, streaming (a 10 x 10 file of 1201 x 1201 cells is about 290 MB).
/// False, with `error` naming the file, when the options are out of range or the write fails.
bool WriteDed(const DedOptions& options, const std::string& path, std::string* error);

/// How BMP pixels are chosen.
enum class BmpPattern {
  Constant,  ///< every pixel `constant` (blue, green, red)
  Ramp,      ///< bytes that change with x and y
};

struct BmpOptions {
  int width = 16;
  int height = 16;             ///< rows; stored bottom row first unless topDown
  int bitsPerPixel = 24;       ///< 24; 8 writes a grey palette, 32 an alpha byte
  int infoHeaderSize = 40;     ///< 40, or 12 for the old core header
  bool fileHeader = true;      ///< the 14-byte "BM" header
  bool topDown = false;        ///< negative height, rows top first
  std::uint32_t colorsUsed = 0;
  std::uint32_t compression = 0;
  BmpPattern pattern = BmpPattern::Constant;
  std::array<std::uint8_t, 3> constant{255, 255, 255};  ///< blue, green, red
};

/// Blue, green, red of pixel (x, y), y counted from the bottom row.
std::array<std::uint8_t, 3> BmpPixel(const BmpOptions& options, int x, int y);

/// False, with `error` saying why, when the options are out of range.
bool ValidBmpOptions(const BmpOptions& options, std::string* error);

/// The whole file in memory; empty when the options are out of range.
std::vector<std::uint8_t> MakeBmpBytes(const BmpOptions& options);

/// False, with `error` naming the file, when the options are out of range or the write fails.
bool WriteBmp(const BmpOptions& options, const std::string& path, std::string* error);

}  // namespace elev_fixtures
