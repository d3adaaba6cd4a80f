#pragma once
// Texts of meshmend's own front ends (usage, console lines, the credit line). The texts
// of the message boxes, stages and dialog are in elevtool/elevtool_texts.h.

#include <string>
#include <string_view>

#include "elevtool/elevtool_texts.h"
#include "elevtool/raster_dems.h"

namespace meshmend {

inline constexpr std::string_view kProgramName = "meshmend";

// meshmend --help (printed for --help, -help, /help, -h, /h, -? or /?), in pieces: the
// lines of the raster DEM import differ in a build without it (see Usage).
inline constexpr std::string_view kUsageIntro =
    "Usage: meshmend SUBCOMMAND [OPTIONS] FILES...   (for scripts and shells)\n"
    "       meshmend [COMMAND LINE]                  (the simulator's own form)\n"
    "Patches the elevations of an installed theater and recalculates its normals.\n";
inline constexpr std::string_view kUsageSubcommands =
    "\n"
    "Subcommands (meshmend SUBCOMMAND --help tells more):\n"
    "  normals  [COMMON]                  normals of levels 0 to 5\n"
    "  replace  --level N [COMMON] BASE   the level pair BASE.lN / BASE.oN receives\n"
    "                                     the theater's own level-N elevations\n"
    "  update   [COMMON] FILE             levels 0 to 5 take the elevations of a\n"
    "                                     saved file\n";
inline constexpr std::string_view kUsageElev =
    "  elev     (--level N | --levels 0-N) [--min M] [--max METRES]\n"
    "           [--lat DEG] [--lon DEG] [--resampling METHOD] [COMMON] MAPFILE\n"
    "                                     from a DED file, a 24-bit BMP or any\n"
    "                                     raster DEM GDAL reads (GeoTIFF, .hgt,\n"
    "                                     DTED, VRT, ...), warped onto the posts\n";
inline constexpr std::string_view kUsageElevWithoutDems =
    "  elev     (--level N | --levels 0-N) [--min M] [--max METRES]\n"
    "           [--lat DEG] [--lon DEG] [COMMON] MAPFILE\n"
    "                                     from a DED file or a 24-bit BMP\n";
inline constexpr std::string_view kUsageAfterElev =
    "  elevsave (as elev) MAPFILE SAVEFILE\n"
    "                                     level 0's new elevations saved to SAVEFILE\n"
    "  COMMON: --theater DIR (default: the registry's current theater), --name NAME,\n"
    "          --later-edition, -h/--help, -- (ends the options)\n"
    "  Paths are this system's, relative to the current directory. Exit status: 0\n"
    "  the run finished, 1 it failed or was refused, 2 a line not understood, 130\n"
    "  interrupted (Ctrl-C, or Abort in the window), 143 SIGTERM.\n"
    "\n"
    "The simulator's form:\n"
    "  (nothing)                          normals of levels 0 to 5 of the current\n"
    "                                     theater\n"
    "  ~Replace=N ~PATH                   level N of the user's level pair\n"
    "                                     PATH.lN / PATH.oN receives the theater's\n"
    "                                     own level-N elevations\n"
    "  ~Update ~FILE                      levels 0 to 5 take the elevations of a\n"
    "                                     saved file\n"
    "  ~Elev=N [MIN [MAX [LAT [LON]]]] ~MAP\n"
    "                                     level N (-N: levels 0 to N) from a DED\n";
inline constexpr std::string_view kUsageElevDirective =
    "                                     file, a 24-bit BMP or a raster DEM; MIN,\n"
    "                                     MAX in metres,\n";
inline constexpr std::string_view kUsageElevDirectiveWithoutDems =
    "                                     file or a 24-bit BMP; MIN, MAX in metres,\n";
inline constexpr std::string_view kUsageAfterElevDirective =
    "                                     LAT/LON the south-west corner in decimal\n"
    "                                     degrees\n"
    "  ~ElevSave=0 MIN MAX LAT LON ~MAP ~FILE\n"
    "                                     as ~Elev, but level 0's new elevations are\n"
    "                                     saved to FILE instead of being written to\n"
    "                                     the level\n"
    "  @NAME @DIR                         normals of the theater NAME in directory\n"
    "                                     DIR\n"
    "  $TW anywhere on the line           the later edition's registry key and tilt\n"
    "                                     steps\n"
    "  --help (-h, /?)  this text;  --version  the program's version\n"
    "The arguments are read as one line joined by single blanks; an argument\n"
    "holding a blank is passed on in double quotes. A line with any word the\n"
    "grammar does not understand does nothing. Quote a path that starts with \"~/\"\n"
    "(\"~/maps/a.ded\"): the shell expands an unquoted ~/ to your home directory, and\n"
    "its \"~\" is lost; the subcommand form needs no such care. The current theater\n"
    "and the simulator's directory come from the registry ($WINEPREFIX/system.reg\n"
    "on Linux).\n"
    "Exit status: 1 after a run (finished, failed or aborted) and after a\n"
    "missing file name, 2 for a line that is not understood, 130 (143) after\n"
    "Ctrl-C (SIGTERM) on the console, 0 when the window cannot be created and\n"
    "for this text.\n"
    "\n"
#ifdef _WIN32
    "Front end: THEATER_UI=console|win32 (default: the window).\n"
#else
    "Front end: THEATER_UI=console|qt (default: Qt when a display is present).\n"
#endif
    "Every file is written beside its target and renamed over it when whole. On\n"
    "the console, Ctrl-C or SIGTERM stops the run (one line says what was saved);\n"
    "a second one ends the program at once; a run ends with one line saying what\n"
    "it did.\n";

/// The whole of meshmend --help, of a build with or without the raster DEM import; the
/// latter says under the first lines that the import is not part of it.
inline std::string Usage(elevtool::RasterDems dems = elevtool::kBuildRasterDems) {
  const bool read = dems == elevtool::RasterDems::Read;
  std::string usage(kUsageIntro);
  if (!read) usage += elevtool::texts::kNoRasterDemsLine;
  usage += kUsageSubcommands;
  usage += read ? kUsageElev : kUsageElevWithoutDems;
  usage += kUsageAfterElev;
  usage += read ? kUsageElevDirective : kUsageElevDirectiveWithoutDems;
  usage += kUsageAfterElevDirective;
  return usage;
}

/// The dialog's credit line.
inline constexpr std::string_view kCreditLine = "Terrain tools for theater authors";

/// Console: the line naming the theater, in place of the main window's title.
inline constexpr std::string_view kConsoleTheaterLine = "Theater: ";

// Console: the one line of a run that Ctrl-C or SIGTERM stopped, naming what it kept.
// "%s" is what the run writes: the theater directory, or the one file it writes.
inline constexpr std::string_view kCancelledUnchanged = "meshmend: cancelled; %s is unchanged";
/// The files saved before the stop (names inside the theater directory), then the theater.
inline constexpr std::string_view kCancelledSomeSaved =
    "meshmend: cancelled; %s saved before the stop, the rest of %s is unchanged";
/// The run's one file, saved before the stop.
inline constexpr std::string_view kCancelledSaved = "meshmend: cancelled; %s was saved before the stop";

// Console: the one line a run that was not stopped by a signal ends with. "%s" in order:
// the files or levels, the theater directory, then the seconds the run took.
inline constexpr std::string_view kDoneNormals = "meshmend: recalculated the normals of levels 0-5 of %s in %s s";
/// The user's level file, its level, the theater.
inline constexpr std::string_view kDoneReplace =
    "meshmend: gave %s the elevations of level %s of %s and recalculated its normals in %s s";
/// The theater, the saved file.
inline constexpr std::string_view kDoneUpdate =
    "meshmend: replaced the elevations of levels 0-5 of %s with those of %s and recalculated the normals in %s s";
/// The map file, the level(s), the theater.
inline constexpr std::string_view kDoneElev =
    "meshmend: imported %s into %s of %s and recalculated the normals in %s s";
/// The map file, the save file.
inline constexpr std::string_view kDoneElevSave = "meshmend: saved level 0's elevations from %s to %s in %s s";
inline constexpr std::string_view kOneLevel = "level %s";
inline constexpr std::string_view kLevelsUpTo = "levels 0-%s";
/// A run that failed or was refused: the level it stopped at, then what it kept.
inline constexpr std::string_view kStoppedUnchanged = "meshmend: stopped at level %s; %s is unchanged";
inline constexpr std::string_view kStoppedFileSaved = "meshmend: stopped at level %s; %s was saved";
inline constexpr std::string_view kStoppedSomeSaved = "meshmend: stopped at level %s; %s, the others kept as they were";
inline constexpr std::string_view kLevelSaved = "level %s was saved";
inline constexpr std::string_view kLevelsSaved = "levels %s were saved";
/// Between the last two of a list of levels.
inline constexpr std::string_view kListAnd = " and ";

}  // namespace meshmend
