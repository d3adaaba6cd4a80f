#pragma once
// theaterscope's fixed texts for `render` and `export`: the usage lines, the refusals of a
// command line and the failures of a run. "%s" stands for a file, a word or a reason.

#include <string_view>

namespace scope::render_texts {

inline constexpr std::string_view kRenderUsage =
    "usage: theaterscope render DIR --level N\n"
    "                           --view hillshade|elevation|texture|normals\n"
    "                           [--scale K] OUT.png\n"
    "       theaterscope render DIR --far-tiles OUT.png";
inline constexpr std::string_view kExportUsage = "usage: theaterscope export DIR --level N [--metres] OUT.tif";

// A refused command line; the command's usage follows on stderr.
inline constexpr std::string_view kUnknownOption = "theaterscope %s: unknown option %s";
inline constexpr std::string_view kMissingValue = "theaterscope %s: %s needs a value";
inline constexpr std::string_view kBadLevel = "theaterscope %s: --level \"%s\" is not a level from 0 to 5";
inline constexpr std::string_view kBadScale = "theaterscope %s: --scale \"%s\" is not a whole number from 1 up";
inline constexpr std::string_view kBadView = "theaterscope %s: --view \"%s\" names no view";
inline constexpr std::string_view kNoLevel = "theaterscope %s: --level is needed";
inline constexpr std::string_view kNoView = "theaterscope %s: --view is needed";
inline constexpr std::string_view kFarTilesWithLevel =
    "theaterscope %s: --far-tiles takes no --level, --view or --scale";
inline constexpr std::string_view kMissingOperand = "theaterscope %s: %s is missing";
inline constexpr std::string_view kExtraOperand = "theaterscope %s: an extra operand \"%s\"";
inline constexpr std::string_view kTwice = "theaterscope %s: %s given twice";

// A failed run: one line on stderr, exit code 1.
inline constexpr std::string_view kFailed = "theaterscope %s: %s";
inline constexpr std::string_view kCannotRead = "cannot read %s: %s";
inline constexpr std::string_view kEmptyLevel = "%s holds no posts";
inline constexpr std::string_view kFarTilesNotWhole = "%s is %s bytes, not a whole number of 1024-byte far tiles";
inline constexpr std::string_view kNoFarTiles = "%s holds no far tiles";
inline constexpr std::string_view kPaletteShort = "%s is %s bytes, shorter than its 1024-byte palette";
inline constexpr std::string_view kCannotWrite = "cannot write %s: %s";
inline constexpr std::string_view kNoMemoryForRaster = "no memory for the raster";
inline constexpr std::string_view kGdalFailed = "GDAL failed";

}  // namespace scope::render_texts
