#pragma once
// Every fixed text of theaterscope's engine: the findings of a check and the lines of a
// report. "%s" stands for a value; platform::FormatText fills them in order. A finding is
// printed after the path of the file it is about and ": ".

#include <string_view>

namespace scope::texts {

// Findings of a check.
inline constexpr std::string_view kBadHeader = "%s";
inline constexpr std::string_view kLevelMissing = "missing: level 2 is the level every other one is made from";
inline constexpr std::string_view kHalfPair = "missing, while %s is there";
inline constexpr std::string_view kNoLevelSize = "levelSizes has no entry for level %s (levelCount %s)";
inline constexpr std::string_view kWrongLevelSize =
    "levelSizes gives level %s %s posts a side, its files hold %s (%s blocks of 16)";
inline constexpr std::string_view kLayoutAlsoLevels = "; so do the files of levels %s";
inline constexpr std::string_view kFarTilesNotWhole = "%s bytes is not a whole number of 1024-byte far tiles";
inline constexpr std::string_view kFarTileCountMissing = "missing, so the count of the %s far tiles of %s is nowhere";
inline constexpr std::string_view kFarTileCountShort = "%s bytes ends before the far-tile count at byte 1024";
inline constexpr std::string_view kFarTileCountWrong = "the far-tile count at byte 1024 is %s, %s holds %s far tiles";
inline constexpr std::string_view kFarTileOutside = "post (%s, %s) names far tile %s, %s holds %s";
inline constexpr std::string_view kTexturesUnreadable = "cannot be read: %s";
inline constexpr std::string_view kArchiveUnreadable = "cannot be opened as a zip archive";
inline constexpr std::string_view kNoTextureRecord = "no tile has texture id %s, which %s uses";
inline constexpr std::string_view kNoThumbnail = "no thumbnail %s of texture %s (id %s), which %s uses";
inline constexpr std::string_view kNormalsNeither =
    "the normals are no recalculation of lodforge's or meshmend's: post (%s, %s) holds heading %s tilt %s, "
    "lodforge's gives %s %s, meshmend's %s %s (64-step) or %s %s (256-step)";

// The line of a check that says whose normals a level holds, after the level file's path.
inline constexpr std::string_view kNormalsOr = " and ";
inline constexpr std::string_view kNormalsAre = "normals are %s";
inline constexpr std::string_view kNormalsAuthors = "normals are the author's own, no recalculation";
inline constexpr std::string_view kNormalsNone = "normals are no recalculation";
inline constexpr std::string_view kNormalsNoPosts = "no blocks, so no normals";
inline constexpr std::string_view kNormalsUnchecked = "normals not compared, the level cannot be read";

}  // namespace scope::texts
