#pragma once
// What a meshmend run does, as its command line says: the run kind, the level(s), the
// elevation values and the files. Filled once at start-up, before any window exists.
// meshmend's line is parsed here, in the engine, from the line main joins out of argv
// (the subcommand form's arguments in subcommand_line.h).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/command_line_join.h"
#include "platform/messages.h"
#include "platform/own_words.h"
#include "terrain/theater_map_header.h"

namespace elevtool {

/// Longest theater name kept (longer names are cut).
inline constexpr std::size_t kMaxTheaterName = 63;
/// Metres a BMP pixel sum of 768 stands for when the Elev directive gives no maxElev.
inline constexpr std::int32_t kDefaultMaxElevation = 3000;
/// The levels the tool has tables for.
inline constexpr int kFirstLevel = 0;
inline constexpr int kLastLevel = 5;

/// How a raster DEM is resampled onto the posts: Automatic picks by the DEM's pixel size.
enum class Resampling { Automatic, Near, Bilinear, Cubic, Average };

/// Settings of one run. Paths are as the command line gave them until discovery makes
/// them ready to open (see theater_discovery.h).
struct RunSettings {
  bool laterEdition = false;     ///< "$TW" on the line: other registry key, 256-step tilt
  bool theaterOverride = false;  ///< the "@" form was given
  std::string theaterName;       ///< "@" name, else the registry's current theater; <= 63 chars
  std::string overrideDirectory; ///< "@" directory; becomes theaterDir
  bool replaceMode = false;      ///< ~Replace
  bool updateMode = false;       ///< ~Update
  bool elevationMode = false;    ///< ~Elev or ~ElevSave with at least one value read
  bool saveElevations = false;   ///< ~ElevSave
  bool bmpInput = false;         ///< elevation mode and mapFile's extension begins with "bmp"
  bool multiLevel = false;       ///< the elevation level was written negative: levels 0..lastLevel
  std::int32_t currentLevel = 0; ///< level of the job to run first (0..5)
  std::int32_t lastLevel = 0;    ///< last level of a multi-level run
  std::int32_t minElevation = 0; ///< posts below this keep their elevation (compared as int16)
  std::int32_t maxElevation = kDefaultMaxElevation;  ///< metres a BMP pixel sum of 768 stands for
  /// South-west corner, degrees; theater.map overrides.
  float originLatitude = terrain::kDefaultOriginLatitude;
  float originLongitude = terrain::kDefaultOriginLongitude;
  std::string mapFile;   ///< DED, BMP or raster DEM of an elevation directive
  Resampling resampling = Resampling::Automatic;  ///< a raster DEM's warp (--resampling)
  std::string userFile;  ///< Replace: base of the user's level pair; Update: saved file; ElevSave: save file
  /// The subcommand form: every path is this system's as given, none mapped through the
  /// Wine prefix (the registry's still are).
  bool nativePaths = false;
};

/// Why start-up ends right after the command line.
enum class CommandLineStop {
  None,             ///< go on and create the windows
  NoMapFile,        ///< elevation directive without a "~" for the map file
  NoSaveFile,       ///< ElevSave without a "~" for the save file
  LevelOutOfRange,  ///< a level (or the magnitude of a negative one) outside 0..5
  // A line the grammar does not wholly understand does nothing (exit code 2); badWord
  // holds the word at fault.
  UnknownWord,       ///< a word that is no directive, on a line without one or in front of it
  UnknownDirective,  ///< the text after the first "~" starts no directive
  NoLevel,           ///< Elev or ElevSave without a level after its "="
  BadLevel,          ///< a level that is not a whole number
  BadValue,          ///< MIN or MAX not a whole number, LAT or LON not a decimal one
  TooManyValues,     ///< a sixth value after "Elev="
};

/// True for the stops of a line that is not understood.
inline bool IsRefusal(CommandLineStop stop) { return stop >= CommandLineStop::UnknownWord; }

/// The grammar's findings; parsing shows nothing.
struct CommandLineParse {
  RunSettings settings;
  int elevValuesRead = 0;         ///< how many of the five Elev values were given
  bool bmpUsageNeeded = false;    ///< a BMP run with fewer than five values: show the usage box
  CommandLineStop stop = CommandLineStop::None;
  std::int32_t badLevel = 0;      ///< the level as written, for LevelOutOfRange
  std::string badWord;            ///< the word a refusal names
  int badValue = 0;               ///< BadValue: which value (1 MIN, 2 MAX, 3 LAT, 4 LON)
};

/// How main joins meshmend's arguments: a path with blanks given as one argument must
/// reach the grammar as one path, and the grammar reads a quoted path whole.
inline constexpr platform::ArgumentQuoting kArgumentQuoting = platform::ArgumentQuoting::ArgumentsWithBlanks;

/// Parses the raw command line (the text after the program name).
CommandLineParse ParseCommandLine(std::string_view line);

/// The help and version spellings, in any letter case, among the words in front of the
/// grammar's first "~" or "@" (anywhere on a line without either), so no path or name of
/// a directive is ever taken for one.
platform::OwnRequests FindOwnWords(std::string_view line);

/// Exit code of a line that is not understood.
inline constexpr int kExitRefusedCommandLine = 2;

/// The outcome of start-up's command-line step.
struct StartupSettings {
  bool proceed = false;  ///< false: end now with exitCode, no window
  int exitCode = 1;
  RunSettings settings;
};

/// Shows the box of a refused line (a refusal stop of `parse`).
void ShowRefusal(const CommandLineParse& parse, platform::Messages& messages);

/// Parses `line` and shows what start-up shows: the BMP usage box (informative, the run
/// goes on), the box of a stop (exit code 1), or that of a refusal (exit code 2).
StartupSettings ReadRunSettings(std::string_view line, platform::Messages& messages);

}  // namespace elevtool
