#pragma once
// Elevations from a 24-bit Windows bitmap that spans exactly the theater: the sum of a
// pixel's three bytes is the elevation, 768 standing for maxElevation metres. The image is
// resampled into a grid of the current level's size; a preview goes to TestMap.dat.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "elevtool/elevation_grid.h"
#include "elevtool/import_result.h"

namespace elevtool {

/// An accepted image: W x H pixels of blue, green, red, rows bottom first, no padding.
struct BmpImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;  ///< width x height x 3
};

/// Why DecodeBmp gave nothing.
enum class BmpFault {
  None,
  NotTwentyFourBit,  ///< another header form, a palette or another depth
  Compressed,
  TopDown,           ///< a negative height: rows stored top row first
  NoPixels,          ///< a width or height of 0 (or a negative width)
  Truncated,         ///< the data ends before the last pixel
  OutOfMemory,
};

/// A refusal of DecodeBmp: the fault and the size the header gives (0 x 0 when the header
/// is not of the accepted form).
struct BmpRefusal {
  BmpFault fault = BmpFault::None;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

/// Decodes the accepted form only: optional "BM" file header, 40-byte information
/// header, no palette, 24 bits, no compression, positive width and height (bottom-up),
/// all pixel rows inside the data. Nothing otherwise, and then `why` (when given) says why.
std::optional<BmpImage> DecodeBmp(std::span<const std::uint8_t> bytes, BmpRefusal* why = nullptr);

/// Resamples `image` into a levelPosts x levelPosts grid (the walk of the import).
/// The image must be an integer multiple r >= 1 of the level: width = r x levelPosts and
/// height / levelPosts = r (ResamplingFits). Progress goes to the set-up stage; a cancel
/// of it is seen after each row and leaves the rest of the grid zero.
ElevationGrid ResampleBmp(const BmpImage& image, std::int32_t maxElevation, std::int32_t levelPosts,
                          platform::Progress& progress);

/// True when the walk can sample `image` for a level of `levelPosts` posts per side.
bool ResamplingFits(const BmpImage& image, std::int32_t levelPosts);

/// Writes every fifth row and column of `grid`, from row and column 0, int16 little-endian.
/// False (errno tells why) when the file cannot be created or written whole; a file written
/// only in part is removed.
bool WritePreview(const ElevationGrid& grid, const std::string& path);

/// The whole import as a job runs it for `level`: maps `mapFile` (native path), decodes,
/// checks the fit, sets up the coverage and the stage "Building BMP Matrix - Tiles:",
/// resamples and writes the preview to `previewPath` (optional: a preview that cannot be
/// written is left out without a word and the import goes on). A refused image gets the
/// box "Not a 24-bit BMP: %s."; unless it is no 24-bit image, the line under it says what
/// is wrong (the system's reason it cannot be opened, its size beside the level's, ...).
ImportResult ImportBmp(const std::string& mapFile, std::int32_t maxElevation, const GeoRect& theater, int level,
                       std::int32_t levelPosts, const std::string& previewPath, const ImportServices& services,
                       CoverageSet& coverage, ElevationGrid& grid);

}  // namespace elevtool
