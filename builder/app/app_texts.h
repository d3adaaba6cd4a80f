#pragma once
// Every fixed text lodforge's shell shows: dialog captions and labels, the file-check
// messages, the status texts and the console's own lines. The generation passes keep
// theirs in the builder library.

#include <string_view>

namespace lodforge {

/// The program's name: the caption of every message box.
inline constexpr std::string_view kProgramName = "lodforge";
inline constexpr std::string_view kFileVersion = "1.6.0.0";

// The dialog.
inline constexpr std::string_view kDialogCaption = "Build New Theater";
inline constexpr std::string_view kCreateButton = "Create";
inline constexpr std::string_view kCancelButton = "Cancel";
inline constexpr std::string_view kDirectoryLabel = "Create theater";
inline constexpr std::string_view kFailedText = "Failed...";

// The about box and its menu entry.
inline constexpr std::string_view kAboutMenuEntry = "&About lodforge...";
inline constexpr std::string_view kAboutCaption = "About lodforge";
inline constexpr std::string_view kAboutVersionLine = "Lodforge Version 1.6";
inline constexpr std::string_view kAboutSecondLine = "Builds a theater's levels and far tiles from level 2.";
inline constexpr std::string_view kAboutOk = "OK";

// The folder chooser.
inline constexpr std::string_view kChooserTitle = "Base Theater directory";
inline constexpr std::string_view kChooserDefaultTitle = "Choose Folder";

// Where the simulator records its theater directory.
inline constexpr std::string_view kRegistryKey = "Software\\Brightvale\\Vantor\\4.0";
inline constexpr std::string_view kRegistryTheaterDir = "theaterDir";

// The file checks: "%s" stands for the path that failed (platform::FormatText fills it).
inline constexpr std::string_view kCheckFilesTitle = "Check Files";
inline constexpr std::string_view kNoLevel2File = "No level 2 file %s";
inline constexpr std::string_view kNoMapFile = "No map file %s";
/// A theater.map that is there but cannot be used; the next line says what is wrong.
inline constexpr std::string_view kBadMapFile = "Bad map file %s";
inline constexpr std::string_view kNoTextureZip = "No texture.zip file %s";
inline constexpr std::string_view kNoTextureBin = "No texture.bin file %s";

// A command line the program does not fully understand: it does nothing but say so.
inline constexpr std::string_view kUnknownOption = "lodforge: unknown option %s";
inline constexpr std::string_view kSecondDirectory = "lodforge: a second theater directory: %s";
inline constexpr std::string_view kUsageHint = "Try lodforge --help for the options.";
inline constexpr int kBadCommandLineExitCode = 2;

// The command line's own options.
inline constexpr std::string_view kUsage =
    "usage: lodforge [/auto] [/l3only] [/l01only] [THEATER_DIR]\n"
    "  THEATER_DIR  the folder that holds terrain/ and texture/ (else the registry's\n"
    "               theaterDir and the folder chooser)\n"
    "  /auto        start the build at once and end when it succeeds\n"
    "  /l3only      skip levels 1 and 0\n"
    "  /l01only     stop after levels 1 and 0 (no far tiles, no levels 3 to 5)\n"
    "  /help        this text (also /h, /?);  /version  the program's version\n"
    "Options may start with / or - and are compared without regard to case;\n"
    "--help and --version work too. Any other option, or a second directory, is\n"
    "refused (exit code 2) and nothing is done. On the console (THEATER_UI=console,\n"
    "or no display) give /auto: without it lodforge prints this text and exits 2.\n";

// The console front end's own lines.
inline constexpr std::string_view kConsoleDirectoryLine = "Create theater: %s";
inline constexpr std::string_view kConsoleNoDirectory = "Create theater: (no theater directory)";
/// The console without "auto": said in front of the usage, which follows on stderr.
inline constexpr std::string_view kConsoleNeedsAuto = "lodforge: the console builds only with /auto; nothing was done";
inline constexpr std::string_view kConsoleCreatePrompt =
    "Press Enter to Create, or Ctrl-D to Cancel: ";
inline constexpr std::string_view kConsoleNothingToPress =
    "lodforge: nothing started; give /auto to build without a terminal";
inline constexpr std::string_view kConsoleFailedHint = "Press Ctrl-C or Enter to close.";
/// The one line of a run that Ctrl-C or SIGTERM ended: "%s" is the theater directory.
inline constexpr std::string_view kConsoleCancelledLine = "lodforge: cancelled; %s is unchanged";
inline constexpr std::string_view kConsoleNoDirectoryName = "(no theater directory)";

// The warnings a build that succeeded ends with, one line per kind of texture problem,
// each saying what the build did about it. "%d" the number of ids, "%s" the first few.
inline constexpr std::string_view kWarnThumbnailsUnread =
    "lodforge: warning: %d thumbnails could not be read from texture.zip (ids %s); their squares of the far tiles "
    "are palette index 0";
inline constexpr std::string_view kWarnThumbnailUnread =
    "lodforge: warning: 1 thumbnail could not be read from texture.zip (id %s); its squares of the far tiles are "
    "palette index 0";
inline constexpr std::string_view kWarnTexturesUnknown =
    "lodforge: warning: %d texture ids of level 2 have no texture to take a thumbnail from (ids %s); their squares "
    "of the far tiles are palette index 0";
inline constexpr std::string_view kWarnTextureUnknown =
    "lodforge: warning: 1 texture id of level 2 has no texture to take a thumbnail from (id %s); its squares of the "
    "far tiles are palette index 0";
/// "%s" the palette's path, "%d" the far tiles built.
inline constexpr std::string_view kWarnPaletteMissing =
    "lodforge: warning: %s is missing; the far-tile palette was not patched (the build makes none), so the count "
    "of the %d far tiles is recorded nowhere";
/// "%s" the path, then its size, the size its copy was padded to and the far tiles built.
inline constexpr std::string_view kWarnPaletteShort =
    "lodforge: warning: %s was short (%d bytes); it was padded with zero bytes to %d and the far-tile count (%d) "
    "written at byte 1024";
/// Ids a warning lists before it ends the list with this.
inline constexpr int kWarnedIds = 5;
inline constexpr std::string_view kWarnMoreIds = ", ...";

// The last line of a console build. "%s" s: the seconds the build took, with one decimal.
/// A build that succeeded: what it made (kConsoleBuiltLevels or kConsoleBuiltNoLevels),
/// the theater directory, the seconds.
inline constexpr std::string_view kConsoleBuiltLine = "lodforge: built %s of %s in %s s";
/// "%s": the levels made, in the order they were made: kConsoleRefinedLevels and
/// kConsoleCoarsenedLevels, joined by kConsoleLevelsJoin when both were.
inline constexpr std::string_view kConsoleBuiltLevels = "levels %s";
inline constexpr std::string_view kConsoleRefinedLevels = "1, 0";
inline constexpr std::string_view kConsoleCoarsenedLevels = "3, 4, 5";
inline constexpr std::string_view kConsoleLevelsJoin = ", ";
/// Follows the levels when levels 3 to 5 were made: the far tiles of farTiles.raw.
inline constexpr std::string_view kConsoleBuiltFarTiles = " and %d far tiles";
inline constexpr std::string_view kConsoleBuiltNoLevels = "no levels";
/// A build that failed or was refused (nothing is renamed into place then): the seconds,
/// then the theater directory.
inline constexpr std::string_view kConsoleStoppedLine = "lodforge: stopped after %s s; %s is unchanged";

}  // namespace lodforge
