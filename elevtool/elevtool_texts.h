#pragma once
// Every fixed text meshmend shows, said once: message boxes (caption, text, icon), stage
// titles, descriptions and window texts. Formats hold "%s" or "%d" where a path or a number
// goes; platform::FormatText fills them in order.

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/messages.h"
#include "platform/text_util.h"

namespace elevtool::texts {

/// One message box: its caption, its text (or format), its icon and how its text is laid out.
struct Box {
  std::string_view caption;
  std::string_view text;
  platform::MessageIcon icon;
  platform::MessageText style = platform::MessageText::Flowing;
};

/// Shows `box` with its placeholders filled from `args`; only an OK button.
inline platform::MessageAnswer ShowBox(platform::Messages& messages, const Box& box,
                                       std::initializer_list<std::string_view> args = {}) {
  return messages.Show(box.caption, platform::FormatText(box.text, args), box.icon, platform::MessageButtons::Ok,
                       box.style);
}

/// Shows `box` as ShowBox does, with `line` on a line of its own under the box's text:
/// boxes whose text names no file or no reason keep it exactly and gain the line.
inline platform::MessageAnswer ShowBoxWithLine(platform::Messages& messages, const Box& box, std::string_view line,
                                               std::initializer_list<std::string_view> args = {}) {
  std::string text = platform::FormatText(box.text, args);
  text += '\n';
  text += line;
  return messages.Show(box.caption, text, box.icon, platform::MessageButtons::Ok);
}

/// Shows `box` with the path of the file it concerns on the line under its text.
inline platform::MessageAnswer ShowBoxAboutFile(platform::Messages& messages, const Box& box, std::string_view path,
                                                std::initializer_list<std::string_view> args = {}) {
  return ShowBoxWithLine(messages, box, path, args);
}

// ---- Start-up and windows --------------------------------------------------------------

/// Title of the main window until discovery replaces it with the theater directory.
inline constexpr std::string_view kProgramTitle = "Grade Mender";
/// Boxes shown without a caption of their own get the system's default caption.
inline constexpr std::string_view kDefaultCaption = "Error";

inline constexpr Box kNoMapFile{kDefaultCaption, "No map file specified", platform::MessageIcon::None};
inline constexpr Box kNoSaveFile{kDefaultCaption, "No save data file specified", platform::MessageIcon::None};
inline constexpr Box kCouldNotStart{kDefaultCaption, "Grade Mender couldn't start!", platform::MessageIcon::None};

/// Usage of the elevation directive, shown when a BMP run lacks some of its five values;
/// its columns are lined up with tabs, so the box shows it as written.
inline constexpr std::string_view kElevUsage =
    "\t\t// format:  ~Elev=<->[LOD level (0-5)] [minElev - not below(meters)] [maxElev - for map(meters)]\n"
    "\t\t\t\t[SW latitude (dec.deg.)] [SW longitude (dec.deg.)]\n"
    "\t\t\t\t~ <\">[path\\DEDfilename]<\"> \t(MultiGen DED file or BMP)";
inline constexpr Box kBmpMissingArguments{"Missing arguments for BMP conversion", kElevUsage,
                                          platform::MessageIcon::Error, platform::MessageText::Preformatted};

// A command line the grammar does not wholly understand does nothing at all; these boxes
// (printed on the console as "meshmend: text") name the word at fault.
inline constexpr std::string_view kCommandLineCaption = "meshmend";
inline constexpr Box kUnknownWord{kCommandLineCaption,
                                  "\"%s\" is no directive (see meshmend --help); nothing was done",
                                  platform::MessageIcon::Error};
inline constexpr Box kUnknownDirective{
    kCommandLineCaption, "\"%s\" names no directive (~Replace, ~Update, ~Elev, ~ElevSave); nothing was done",
    platform::MessageIcon::Error};
inline constexpr Box kNoLevel{kCommandLineCaption, "\"%s\" gives no level (~Elev=N); nothing was done",
                              platform::MessageIcon::Error};
inline constexpr Box kBadLevel{kCommandLineCaption, "\"%s\": the level is not a whole number; nothing was done",
                               platform::MessageIcon::Error};
/// "%s" the word, then the value it stands for (MIN, MAX, LAT, LON).
inline constexpr Box kBadWholeValue{kCommandLineCaption, "\"%s\" is not a whole number for %s; nothing was done",
                                    platform::MessageIcon::Error};
inline constexpr Box kBadDecimalValue{kCommandLineCaption,
                                      "\"%s\" is not a decimal number for %s; nothing was done",
                                      platform::MessageIcon::Error};
inline constexpr Box kTooManyValues{kCommandLineCaption,
                                    "\"%s\" is one value too many: ~Elev takes five at most; nothing was done",
                                    platform::MessageIcon::Error};

/// The tool has tables for levels 0 to 5 only; any other level is refused before a job runs.
inline constexpr Box kLevelOutOfRange{"Invalid level", "Level %d is outside the levels 0 to 5.",
                                      platform::MessageIcon::Error};

// The subcommand form: "%s" is the subcommand, then the word at fault (or the option and
// its value). The usage line of the subcommand follows each on stderr.
inline constexpr std::string_view kSubUnknownOption = "meshmend %s: unknown option %s";
inline constexpr std::string_view kSubMissingValue = "meshmend %s: %s needs a value";
inline constexpr std::string_view kSubUnexpectedValue = "meshmend %s: %s takes no value";
inline constexpr std::string_view kSubNotWholeNumber = "meshmend %s: %s \"%s\" is not a whole number";
inline constexpr std::string_view kSubNotDecimal = "meshmend %s: %s \"%s\" is not a decimal number";
inline constexpr std::string_view kSubLevelOutOfRange = "meshmend %s: %s \"%s\" is outside the levels 0 to 5";
inline constexpr std::string_view kSubBadLevelRange = "meshmend %s: %s \"%s\" is not 0-N with N from 0 to 5";
inline constexpr std::string_view kSubNotResampling =
    "meshmend %s: %s \"%s\" is not near, bilinear, cubic or average";
/// --resampling in a build without the raster DEM import: "%s" the subcommand, the option.
inline constexpr std::string_view kSubNoRasterDems = "meshmend %s: %s: this build reads no raster DEMs";
inline constexpr std::string_view kSubLevelAndLevels = "meshmend %s: --level and --levels together";
inline constexpr std::string_view kSubNoLevel = "meshmend %s: %s is needed";
inline constexpr std::string_view kSubNameWithoutTheater = "meshmend %s: %s without --theater";
inline constexpr std::string_view kSubMissingOperand = "meshmend %s: %s is missing";
inline constexpr std::string_view kSubExtraOperand = "meshmend %s: an extra operand \"%s\"";
/// Each subcommand's words after "usage: meshmend "; "%s" stands for kSubCommon.
inline constexpr std::string_view kSubCommon = "[--theater DIR [--name NAME]] [--later-edition]";
inline constexpr std::string_view kSubUsageFormat = "usage: meshmend %s";
inline constexpr std::string_view kSubNormalsUsage = "normals %s";
inline constexpr std::string_view kSubReplaceUsage = "replace --level N %s BASE";
inline constexpr std::string_view kSubUpdateUsage = "update %s FILE";
inline constexpr std::string_view kSubElevUsage =
    "elev (--level N | --levels 0-N) [--min M] [--max METRES] [--lat DEG] [--lon DEG] "
    "[--resampling METHOD] %s MAPFILE";
inline constexpr std::string_view kSubElevSaveUsage =
    "elevsave (--level N | --levels 0-N) [--min M] [--max METRES] [--lat DEG] [--lon DEG] "
    "[--resampling METHOD] %s MAPFILE SAVEFILE";
/// The group of the two usages above that a build without the raster DEM import leaves out.
inline constexpr std::string_view kSubResamplingGroup = "[--resampling METHOD]";
static_assert(kSubElevUsage.find(kSubResamplingGroup) != std::string_view::npos &&
                  kSubElevSaveUsage.find(kSubResamplingGroup) != std::string_view::npos,
              "the group is left out of both usages");
/// What each subcommand does, under its usage line in its --help.
inline constexpr std::string_view kSubNormalsHelp = "Recalculates the normals of levels 0 to 5 of the theater.\n";
inline constexpr std::string_view kSubReplaceHelp =
    "The level pair BASE.lN / BASE.oN (BASE as given) receives the elevations of the\n"
    "theater's own level N; its normals are recalculated.\n";
inline constexpr std::string_view kSubUpdateHelp =
    "Levels 0 to 5 take their elevations from FILE, a saved elevation data file.\n";
inline constexpr std::string_view kSubElevHelp =
    "Level N (or levels 0 to N) takes its elevations from MAPFILE, a DED file, a\n"
    "24-bit BMP (ending in .bmp) or any raster DEM GDAL reads (GeoTIFF, .hgt, DTED,\n"
    "VRT, ...; metres unless its unit says feet), warped onto the level's posts:\n"
    "post (x, y) stands for (west + x dLon, south + y dLat), dLon and dLat the\n"
    "theater's extents over the level's posts a side; the normals are recalculated.\n";
/// kSubElevHelp of a build without the raster DEM import.
inline constexpr std::string_view kSubElevHelpWithoutDems =
    "Level N (or levels 0 to N) takes its elevations from MAPFILE, a DED file or a\n"
    "24-bit BMP (ending in .bmp); the normals are recalculated.\n";
inline constexpr std::string_view kSubElevSaveHelp =
    "As elev, but at level 0 the new elevations are saved to SAVEFILE and no level\n"
    "is written; at another level it is elev.\n";
inline constexpr std::string_view kSubValuesHelp =
    "  --level N          the level, 0 to 5\n"
    "  --levels 0-N       levels 0 to N, one after the other\n"
    "  --min M            posts below M metres keep their elevation (default 0)\n"
    "  --max METRES       the height of a white BMP pixel (default 3000)\n"
    "  --lat DEG, --lon DEG  the south-west corner when theater.map has none\n";
/// What follows kSubValuesHelp in a build with the raster DEM import.
inline constexpr std::string_view kSubResamplingHelp =
    "  --resampling METHOD  near, bilinear, cubic or average for a raster DEM\n"
    "                     (default: average for pixels finer than the posts,\n"
    "                     else bilinear)\n";
/// The line a build without the raster DEM import shows in its place, and in meshmend --help.
inline constexpr std::string_view kNoRasterDemsLine =
    "The raster DEM import (GeoTIFF, .hgt, DTED, ...) is not part of this build.\n";
inline constexpr std::string_view kSubLevelHelp = "  --level N          the level, 0 to 5\n";
inline constexpr std::string_view kSubCommonHelp =
    "COMMON:\n"
    "  --theater DIR      the theater directory (default: the registry's current\n"
    "                     theater)\n"
    "  --name NAME        the theater's name (default: the last component of DIR)\n"
    "  --later-edition    the later edition's registry key and its 256-step tilt\n"
    "  -h, --help         this text;  --  ends the options\n"
    "Options and operands may come in any order; --opt=value and --opt value\n"
    "both work.\n"
    "Paths are this system's, relative to the current directory.\n";

// Progress dialog.
inline constexpr std::string_view kAbortButton = "Abort";
inline constexpr std::string_view kInitialDescription =
    "Fixing the Terrain.lx normals may take from 2 to 5 minutes to complete depending your system. ";
inline constexpr std::string_view kDialogFrameTitle = "Theater Terrain Installer";
inline constexpr std::string_view kDialogTitleText = "\n- Vantor 4 Terrain Normals Recalculation -\nVersion 1.5.2";
/// The program's version, as the dialog's title text ends with it and --version prints it.
inline constexpr std::string_view kVersion = "1.5.2";
static_assert(kDialogTitleText.ends_with(kVersion), "one version for the dialog and --version");

// ---- DED import ------------------------------------------------------------------------

inline constexpr Box kMapFileOpen{"Error opening the map file", "Cannot open %s.", platform::MessageIcon::Error};
inline constexpr Box kNotDed{"Not DED file", "%s is not a MG DED file.", platform::MessageIcon::Error};
inline constexpr Box kDedNoCover{"Overlay Map Mismatch", "DED map does not cover this theater's map.",
                                 platform::MessageIcon::Warning};
inline constexpr std::string_view kDedStage = "Building DED Matrix - Cells:";
/// A DED that lies wholly outside the theater would give every post an elevation from
/// elsewhere (or none): it is refused, where one that covers a part only is warned about.
inline constexpr Box kDedOutside{"Overlay Map Mismatch", "%s lies wholly outside this theater's map.",
                                 platform::MessageIcon::Error};

// A DED file whose tables do not describe what it holds is refused before anything is
// allocated or read from beyond its end.
inline constexpr std::string_view kBadDedCaption = "Bad DED file";
inline constexpr Box kDedSummaryOutside{kBadDedCaption, "%s: the summary lies outside the file.",
                                        platform::MessageIcon::Error};
inline constexpr Box kDedCellTableTooLong{kBadDedCaption, "%s: the cell table (%d cells) does not fit the file.",
                                          platform::MessageIcon::Error};
inline constexpr Box kDedCellBadValues{kBadDedCaption, "%s: cell %d has an impossible position or size.",
                                       platform::MessageIcon::Error};
inline constexpr Box kDedCellNoSize{kBadDedCaption, "%s: cell %d has no rows or no columns.",
                                    platform::MessageIcon::Error};
inline constexpr Box kDedCellShortProfiles{kBadDedCaption,
                                           "%s: the profiles of cell %d are shorter than the grid's cell side.",
                                           platform::MessageIcon::Error};
inline constexpr Box kDedCellOutsideFile{kBadDedCaption, "%s: the elevations of cell %d do not fit the file.",
                                         platform::MessageIcon::Error};
inline constexpr Box kDedTooWide{kBadDedCaption, "%s spans more than 20 whole degrees.",
                                 platform::MessageIcon::Error};
inline constexpr Box kDedEmptyExtent{kBadDedCaption, "%s covers no whole cell.", platform::MessageIcon::Error};
inline constexpr Box kDedReadFailed{kBadDedCaption, "%s ended before all its elevations were read.",
                                    platform::MessageIcon::Error};
inline constexpr Box kOutOfMemory{"Out of memory", "Not enough memory for the elevations of %s.",
                                  platform::MessageIcon::Error};

// ---- BMP import ------------------------------------------------------------------------

inline constexpr Box kNotBmp{"Only 24-bit BMP Supported", "Not a 24-bit BMP: %s.", platform::MessageIcon::Error};
/// The line under kNotBmp for a 24-bit image the level cannot be sampled from: its width,
/// its height, the level, the level's posts a side, then one less than them (the rows past
/// a whole multiple that are not read).
inline constexpr std::string_view kBmpCompressedLine = "The pixels are compressed; only uncompressed bitmaps are read.";
inline constexpr std::string_view kBmpTopDownLine =
    "The image is stored top row first; only bitmaps stored bottom row first are read.";
/// "%d" the width and the height the header gives.
inline constexpr std::string_view kBmpNoPixelsLine = "The header gives the image %d x %d pixels, so it has none.";
inline constexpr std::string_view kBmpTruncatedLine = "The file ends before the last of the image's %d x %d pixels.";
inline constexpr std::string_view kBmpOutOfMemoryLine = "Not enough memory for the image's %d x %d pixels.";
inline constexpr std::string_view kBmpSizeLine =
    "The image is %d x %d pixels; level %d needs a width that is a multiple of %d and a height from that width "
    "to %d rows more.";
inline constexpr std::string_view kBmpStage = "Building BMP Matrix - Tiles:";
/// The preview of every BMP build, written into the current directory.
inline constexpr std::string_view kPreviewFile = "TestMap.dat";

// ---- Raster DEM import -----------------------------------------------------------------

inline constexpr std::string_view kDemStage = "Warping DEM Matrix - Posts:";
/// "%s" the file, then the DEM's extent and the theater's (kDemExtentFormat each).
inline constexpr Box kDemOutside{"Overlay Map Mismatch",
                                 "%s covers none of this theater's map: the DEM spans %s, the theater %s.",
                                 platform::MessageIcon::Error};
/// South, north, west and east, in degrees.
inline constexpr std::string_view kDemExtentFormat = "latitude %s to %s, longitude %s to %s";
/// "%s" the file, then GDAL's reason.
/// GDAL's reason for kDemWarpFailed when the DEM has no place on the globe it can work out.
inline constexpr std::string_view kDemNotPlaced =
    "it has no geotransform, or a reference system that cannot be converted to longitude/latitude";
inline constexpr Box kDemWarpFailed{"Error warping the map file", "%s could not be warped onto the theater: %s",
                                    platform::MessageIcon::Error};

// ---- Jobs, terrain access, replacement, data files -------------------------------------

// Terrain header (theater.map). Each of the boxes of a short header is shown with the
// header's path on the line under its text (ShowBoxAboutFile).
inline constexpr std::string_view kReadErrorCaption = "Read Error";
inline constexpr Box kHeaderFeet{kReadErrorCaption, "Bad terrain header read (feet)", platform::MessageIcon::Error};
inline constexpr Box kHeaderMeaSize{kReadErrorCaption, "Bad terrain header read (MEAsize)",
                                    platform::MessageIcon::Error};
inline constexpr Box kHeaderLevels{kReadErrorCaption, "Bad terrain header read (levels)",
                                   platform::MessageIcon::Error};
inline constexpr Box kHeaderNearLod{kReadErrorCaption, "Bad terrain header read (near textured LOD)",
                                    platform::MessageIcon::Error};
inline constexpr Box kHeaderFarLod{kReadErrorCaption, "Bad terrain header read (far textured LOD)",
                                   platform::MessageIcon::Error};
inline constexpr Box kHeaderPalette{kReadErrorCaption, "Bad terrain header read (map palette)",
                                    platform::MessageIcon::Error};
inline constexpr Box kHeaderLevelSize{kReadErrorCaption, "Bad terrain header read (Level size)",
                                      platform::MessageIcon::Error};
/// A header value no run can work with: "%s" the path, then what is wrong and where.
inline constexpr Box kHeaderBadValue{kReadErrorCaption, "%s: %s.", platform::MessageIcon::Error};
/// The jobs need the header's sizes (and its layout flag); a header that cannot be opened
/// ends the run instead of leaving them undefined.
inline constexpr Box kHeaderOpen{kReadErrorCaption, "Cannot open %s.", platform::MessageIcon::Error};

// Level files. The end-of-file and read-error boxes are shown with the path of the file
// they concern on the line under their text: the offset file for the O2 boxes, the level
// file for the L2 ones.
inline constexpr Box kOpenL2{"Error opening the L2 file", "Cannot open %s", platform::MessageIcon::Error};
inline constexpr Box kReopenL2{"Error opening the L2 file", "Cannot open %s.", platform::MessageIcon::Error};
inline constexpr Box kOpenO2{"Error opening the O2 file", "Cannot open %s.", platform::MessageIcon::Error};
inline constexpr Box kO2EndOfFile{"O2 Read Error", "O2 end of file reached", platform::MessageIcon::Error};
inline constexpr Box kL2EndOfFile{"Error", "L2 end of file reached", platform::MessageIcon::Error};
inline constexpr Box kO2Error{"O2 Read Error", "O2 error", platform::MessageIcon::Error};
inline constexpr Box kL2Error{"L2 Read Error", "L2 error", platform::MessageIcon::Error};
/// A level save whose write fails (disk full, file-size limit) says which file and why
/// before the two boxes of any failed save: "%s" the path, then the system's reason.
inline constexpr Box kLevelWrite{"Error writing the level file", "Cannot write %s: %s.", platform::MessageIcon::Error};
/// A level too large for this machine's memory is refused instead of crashing the run.
inline constexpr Box kLevelOutOfMemory{"Out of memory", "Not enough memory to hold the level in %s.",
                                       platform::MessageIcon::Error};

// Job checks.
/// A level pair that does not fit the post layout its theater.map gives, or is no whole
/// level: "%s" says which file and what is wrong. Shown before anything is written.
inline constexpr Box kLevelGeometry{"Level files do not fit", "%s.", platform::MessageIcon::Error};
/// The text of kLevelGeometry for a whole offset table of another size than the level's:
/// the offset file, its blocks a side, the level, the blocks a side the level has.
inline constexpr std::string_view kLevelBlocksMismatch =
    "%s holds %s x %s blocks, but level %s of this theater has %s x %s (from theater.o2 and theater.map)";
/// Replace: the user's pair and the theater's level must be of one size.
inline constexpr Box kReplaceMismatch{"Replace Mismatch",
                                      "%s has %d blocks a side, but level %d of the theater (%s) has %d.",
                                      platform::MessageIcon::Error};
inline constexpr Box kSectionMismatch{"Section Mismatch", "Theater.map Section (%d) does match O2 file Section (%d).",
                                      platform::MessageIcon::Error};

// Stage titles ("%d" is the level).
inline constexpr std::string_view kStageBuildMatrix = "Building L%d Matrix - Sections:";
inline constexpr std::string_view kStageNormals = "Calculating L%d Normals - Tiles:";
inline constexpr std::string_view kStageBuildSaved = "Building Saved L%d Data Matrix - Tiles:";
inline constexpr std::string_view kStageReplace = "Replacing L%d Elevations - Tiles:";
inline constexpr std::string_view kStageSaveElevations = "Saving L%d Elevations - Tiles:";
inline constexpr std::string_view kStageSaveLevel = "Saving L%d Data - Sections:";

// Descriptions of the runs.
inline constexpr std::string_view kDescribeReplace =
    "Replacing current theater Theater.L%d elevations with user Theater.L%d \n elevations and recalculating normals.";
inline constexpr std::string_view kDescribeUpdate =
    "Replacing all current theater Theater.Lx elevations with user hirez\n elevations and recalculating normals.";
inline constexpr std::string_view kDescribeElevSave =
    "Replacing current theater Theater.L0 elevations with user\n hirez\n elevations and saving elevatios to user file.";
inline constexpr std::string_view kDescribeElev =
    "Replacing all current theater Theater.Lx elevations with user\n hirez\n elevations and recalculating normals.";

// Saved elevation files. The reader's and writer's failures end the run with a box rather
// than leaving a grid of guesses or a save that did not happen.
inline constexpr Box kSavedFileOpen{"Error opening the saved data file", "Cannot open %s.",
                                    platform::MessageIcon::Error};
inline constexpr Box kSavedFileShort{"Saved data file too short",
                                     "%s ends after %d of the %d elevations of the level.",
                                     platform::MessageIcon::Error};
inline constexpr Box kSavedFileLong{"Saved data file too long",
                                    "%s holds more than the %d elevations of the level.",
                                    platform::MessageIcon::Error};
/// "%s" the path, then the system's reason.
inline constexpr Box kSavedFileWrite{"Error writing the saved data file", "Cannot write %s: %s.",
                                     platform::MessageIcon::Error};
/// Values below -500 ft would read back as runs of zeros; they are saved as -500 ft.
inline constexpr Box kSavedFileClamped{"Elevations clamped",
                                       "%d elevations below -500 ft were saved as -500 ft in %s.",
                                       platform::MessageIcon::Warning};

}  // namespace elevtool::texts
