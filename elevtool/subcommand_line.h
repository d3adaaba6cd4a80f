#pragma once
// meshmend's subcommand form, for scripts and shells: `meshmend elev --level 2 FILE.ded`.
// Each argument is one word as the shell hands it over, so a path is never split, joined or
// taken for a directive; the words map onto the same RunSettings as the simulator's line.
// Paths are this system's (relative to the current directory), never mapped through the
// Wine prefix. A line it does not wholly understand names the word at fault and does
// nothing.

#include <span>
#include <string>
#include <string_view>

#include "elevtool/raster_dems.h"
#include "elevtool/run_settings.h"

namespace elevtool {

/// The five subcommand words (exact, lower case); any other first argument is the
/// simulator's grammar.
bool IsSubcommandWord(std::string_view word);

/// What a subcommand line cannot use.
enum class SubcommandFault {
  None,
  UnknownOption,       ///< an option the subcommand does not take
  MissingValue,        ///< an option without its value
  UnexpectedValue,     ///< "--flag=value" for an option that takes none
  NotWholeNumber,      ///< --level, --min, --max
  NotDecimal,          ///< --lat, --lon
  LevelOutOfRange,     ///< a level outside 0..5
  BadLevelRange,       ///< --levels not of the form 0-N
  NotResampling,       ///< --resampling not near, bilinear, cubic or average
  NoRasterDems,        ///< --resampling in a build that reads no raster DEMs
  LevelAndLevels,      ///< --level and --levels together
  NoLevel,             ///< neither --level nor --levels where one is needed
  NameWithoutTheater,  ///< --name without --theater
  MissingOperand,      ///< fewer operands than the subcommand takes
  ExtraOperand,        ///< more operands than the subcommand takes
};

/// The findings of a subcommand line; parsing shows nothing.
struct SubcommandParse {
  std::string subcommand;  ///< the first argument
  RunSettings settings;    ///< nativePaths set
  bool help = false;       ///< -h or --help: the subcommand's usage, nothing run
  SubcommandFault fault = SubcommandFault::None;
  std::string option;  ///< the option a value belongs to (NotWholeNumber .. NotResampling)
  std::string word;    ///< the word at fault (the operand's name for MissingOperand)
};

/// Parses `args` (argv[1..]; args[0] a subcommand word) as the grammar of a build with or
/// without the raster DEM import (`dems`) has it.
SubcommandParse ParseSubcommandLine(std::span<const std::string> args, RasterDems dems = kBuildRasterDems);

/// The one line naming what `parse` cannot use (without a line end).
std::string SubcommandFaultLine(const SubcommandParse& parse);

/// "usage: meshmend WORD ..." for `subcommand` (without a final line end), broken between
/// its option groups so that no line fills an 80-column terminal, each continuation
/// indented under the first option. Without the raster DEM import (`dems`) it lacks
/// --resampling.
std::string SubcommandUsage(std::string_view subcommand, RasterDems dems = kBuildRasterDems);

/// The usage line and what the options mean: the text of `meshmend WORD --help`; without
/// the raster DEM import it names none and says that the import is not in the build.
std::string SubcommandHelp(std::string_view subcommand, RasterDems dems = kBuildRasterDems);

}  // namespace elevtool
