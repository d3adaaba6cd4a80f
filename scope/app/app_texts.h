/*
 * Holds the wording of a command-line tool as compile-time string views. The usage pieces each end
 * in a newline and can be joined with nothing between them, while the one-line messages have none
 * and leave the line end to whoever prints them. The order of the "%s" marks in a message is fixed
 * by its sentence, so callers must pass their values in that order.
 */
#pragma once
// theaterscope's fixed texts: its name, version, usage and the lines of its commands.
// "%s" stands for a value; platform::FormatText fills them in order.

#include <string_view>

namespace scope::texts {

// The usage and the messages below spell the name out themselves, so a change here does not reach
// them.
inline constexpr std::string_view kProgramName = "theaterscope";
inline constexpr std::string_view kVersionText = "1.0";

// theaterscope --help in pieces: a build without GDAL has no render and export and leaves
// their lines out (see UsageText in usage_text.h).
inline constexpr std::string_view kUsageHead =
    "usage: theaterscope COMMAND DIR [OPTIONS]\n"
    "Looks inside a theater and never changes it. DIR is the theater directory,\n"
    "the one that holds terrain/ and texture/.\n"
    "\n"
    "Commands:\n"
    "  info DIR [--json]  the header's fields, the post layout, per level its\n"
    "                     blocks (distinct, shared), elevations (minimum, maximum,\n"
    "                     mean) and its normals' tilt encoding (64 or 256 steps, or\n"
    "                     unknown), the far-tile count and the texture set's size\n"
    "  check DIR          the rules the other tools rely on: the level files fit\n"
    "                     theater.map's layout and levelSizes, farTiles.pal counts\n"
    "                     farTiles.raw's tiles, texture.zip holds the thumbnail of\n"
    "                     every texture the levels use, the normals are lodforge's\n"
    "                     or meshmend's; prints one line per finding, \"FILE: what\n"
    "                     is wrong\", then per level whose normals it holds\n";
// Descriptions start at column 22, as in kUsageHead. A command too long for that, such as render
// with its options, takes a line of its own and its description begins on the next.
inline constexpr std::string_view kUsageDrawing =
    "  render DIR --level N --view VIEW [--scale K] OUT.png\n"
    "                     level N as a PNG, north up, one pixel per post (one per\n"
    "                     K x K posts with --scale K); VIEW is hillshade,\n"
    "                     elevation, texture or normals\n"
    "  render DIR --far-tiles OUT.png\n"
    "                     the far tiles of farTiles.raw in farTiles.pal's palette\n"
    "  export DIR --level N [--metres] OUT.tif\n"
    "                     level N as a GeoTIFF in longitude/latitude (EPSG:4326):\n"
    "                     int16 feet, or float32 metres with --metres\n"
    "Only render and export write, and only the file named last, by way of a\n"
    "temporary beside it.\n";
/// In place of kUsageDrawing in a build without GDAL.
inline constexpr std::string_view kUsageNoDrawing =
    "render and export (PNG images, GeoTIFFs) are not part of this build.\n";
// The leading newline sets the options apart from whichever piece comes before, so neither
// kUsageDrawing nor kUsageNoDrawing ends in a blank line. The key names are spelled out by hand: a
// key renamed in the JSON output has to be renamed here as well.
inline constexpr std::string_view kUsageOptions =
    "\n"
    "Options:\n"
    "  --json             info as one JSON object with the keys theater, header\n"
    "                     (the fields of theater.map by their names, levelSizes as\n"
    "                     [side, second] pairs, tailBytes), postLayout (7 or 9),\n"
    "                     levels (level, present, blocksPerSide, blocks,\n"
    "                     distinctBlocks, sharedBlocks, elevationMin, elevationMax,\n"
    "                     elevationMean, tiltSteps; problem when unreadable),\n"
    "                     farTileCount, farTilesRawTiles, textureSets, textureTiles\n"
    "                     (null when the file is not there)\n";
// Has no heading or blank line because its rows carry on the table begun in kUsageOptions. Leaving
// the piece out still gives an unbroken list.
inline constexpr std::string_view kUsageDrawingOptions =
    "  --level N          the level, 0 to 5\n"
    "  --view VIEW        hillshade, elevation, texture or normals\n"
    "  --scale K          one pixel per K x K posts, K a whole number from 1\n"
    "  --far-tiles        render the far-tile atlas instead of a level\n"
    "  --metres           export float32 metres instead of int16 feet\n";
// Starts with the last two option rows, so it has to follow directly on the option pieces; the
// blank line after them closes the table. The exit statuses are a promise to scripts and must
// change together with the code that returns them.
inline constexpr std::string_view kUsageTail =
    "  -h, --help         this text\n"
    "  --version          the version\n"
    "\n"
    "Exit status: 0 done (check: the theater is clean), 1 findings, or a file\n"
    "missing or unreadable, or an output that cannot be written, 2 a bad command\n"
    "line.\n";

// The value is the word that was not recognised: "draw" gives theaterscope: unknown command
// "draw".
inline constexpr std::string_view kBadCommand = "theaterscope: unknown command \"%s\"";
/// render or export in a build without GDAL: "%s" the command.
inline constexpr std::string_view kLeftOutCommand = "theaterscope: %s is not part of this build (it needs GDAL)";
// Takes no value, since there is no command to name yet.
inline constexpr std::string_view kNoCommand = "theaterscope: no command given";
// The command comes first, then the option: "info" and "--foo" give theaterscope info: unknown
// option "--foo". Swapped values would still format, but blame the wrong word.
inline constexpr std::string_view kBadOption = "theaterscope %s: unknown option \"%s\"";
inline constexpr std::string_view kNoDirectory = "theaterscope %s: no theater directory given";
// The second value is the surplus argument, not the directory already accepted: after "check a b"
// it is "b".
inline constexpr std::string_view kExtraArgument = "theaterscope %s: one theater directory only, \"%s\" is another";
inline constexpr std::string_view kSeeHelp = "Try 'theaterscope --help'.";
inline constexpr std::string_view kCheckClean = "%s: clean";
// The count goes second, and "(s)" lets one wording serve every number, as in "x: 1 finding(s)".
inline constexpr std::string_view kCheckFindings = "%s: %s finding(s)";
// Puts the program name before a text that lacks it. The messages above from kBadCommand to
// kExtraArgument already begin with the name and would show it twice.
inline constexpr std::string_view kFailurePrefix = "theaterscope: %s";

}  // namespace scope::texts
