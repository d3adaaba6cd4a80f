#pragma once
// Texts of meshmend's own front ends (usage, console lines, the credit line). The texts
// of the message boxes, stages and dialog are in elevtool/elevtool_texts.h.

#include <string_view>

namespace meshmend {

inline constexpr std::string_view kProgramName = "meshmend";

/// Printed for --help, -help, /help, -h, /h, -? or /?.
inline constexpr std::string_view kUsage =
    "Usage: meshmend [COMMAND LINE]\n"
    "Patches the elevations of an installed theater and recalculates its normals.\n"
    "\n"
    "  (nothing)                          normals of levels 0 to 5 of the current theater\n"
    "  ~Replace=N ~PATH                   level N of the user's level pair PATH.lN / PATH.oN\n"
    "                                     receives the theater's own level-N elevations\n"
    "  ~Update ~FILE                      levels 0 to 5 take the elevations of a saved file\n"
    "  ~Elev=N [MIN [MAX [LAT [LON]]]] ~MAP\n"
    "                                     level N (-N: levels 0 to N) from a DED file or a\n"
    "                                     24-bit BMP; MIN, MAX in metres, LAT/LON the\n"
    "                                     south-west corner in decimal degrees\n"
    "  ~ElevSave=0 MIN MAX LAT LON ~MAP ~FILE\n"
    "                                     as ~Elev, but level 0's new elevations are saved\n"
    "                                     to FILE instead of being written to the level\n"
    "  @NAME @DIR                         normals of the theater NAME in directory DIR\n"
    "  $TW anywhere on the line           the later edition's registry key and tilt steps\n"
    "  --help (-h, /?)  this text;  --version  the program's version\n"
    "\n"
    "The arguments are read as one line joined by single blanks; an argument holding a\n"
    "blank is passed on in double quotes. A line with any word the grammar does not\n"
    "understand does nothing. The current theater and the simulator's directory come\n"
    "from the registry ($WINEPREFIX/system.reg on Linux).\n"
    "Front end: THEATER_UI=console|qt (default: Qt when a display is present).\n"
    "Every file is written beside its target and renamed over it when whole. On the\n"
    "console, Ctrl-C or SIGTERM stops the run (one line says what was saved); a second\n"
    "one ends the program at once.\n"
    "Exit status: 1 after a run (finished, failed or aborted) and after a missing file name,\n"
    "2 for a line that is not understood, 130 (143) after Ctrl-C (SIGTERM) on the console,\n"
    "0 when the window cannot be created and for this text.\n";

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

}  // namespace meshmend
