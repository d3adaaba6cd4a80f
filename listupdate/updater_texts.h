#pragma once
// Every fixed text rosterfix shows or prints, in one place. Trailing blanks are part of
// several texts (the installers that call the program compare them as they are).

#include <string_view>

namespace listupdate {

inline constexpr std::string_view kProgramName = "rosterfix";
inline constexpr std::string_view kVersionText = "1.0.2.1";
/// The version box: "%s" the version (and four blanks after it), titled with the version alone.
inline constexpr std::string_view kVersionBox = "Version %s    ";
/// The theater line that asks for the version box.
inline constexpr std::string_view kVersionWord = "version";

inline constexpr std::string_view kErrorTitle = "Error";
inline constexpr std::string_view kInvalidKeyTitle = "Error - Invalid Key";

inline constexpr std::string_view kNoEdition = "Error in Commandline parameter: no TS or V4   ";
inline constexpr std::string_view kNoSign = "Error in Commandline parameter: no + or -    ";
inline constexpr std::string_view kCommandLineTooShort =
    "Error in Commandline parameter: no theater line after the + or -";
inline constexpr std::string_view kLineBreakInLine =
    "Error in Commandline parameter: the theater line holds a line break";

inline constexpr std::string_view kTsMissing = "Tessaline registry entry not found! Is TS installed?   ";
inline constexpr std::string_view kV4Missing = "Vantor4 registry entry not found! Is V4 installed?   ";
/// "%s" the full value path.
inline constexpr std::string_view kInvalidKey = "The Key (%s) is invalid.";

inline constexpr std::string_view kEditionTs = "TS";
inline constexpr std::string_view kEditionV4 = "V4";
inline constexpr std::string_view kTsValuePath =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Tallowmere\\Corvanta\\Vantor\\baseDir";
inline constexpr std::string_view kV4ValuePath =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Brightvale\\Vantor\\4.0\\baseDir";

inline constexpr std::string_view kListName = "theater.lst";
inline constexpr std::string_view kTempName = "theater.tmp";

// List failures, filled by platform::FormatText: the path, then the system's reason
// (kListTooLarge: the limit in bytes; kListLinkBroken: the path, where the link leads, the
// reason).
inline constexpr std::string_view kListReadFailed = "The theater list %s cannot be read: %s";
inline constexpr std::string_view kListTooLarge = "The theater list %s is larger than %d bytes";
inline constexpr std::string_view kTempWriteFailed = "The new theater list %s cannot be written: %s";
inline constexpr std::string_view kListReplaceFailed = "The theater list %s cannot be replaced: %s";
inline constexpr std::string_view kListLinkBroken =
    "The theater list %s is a symbolic link to %s, which cannot be followed: %s";

inline constexpr std::string_view kUsageText =
    "Usage: rosterfix EDITION SIGN THEATER-LINE\n"
    "       rosterfix --help | --version\n"
    "Adds a line to the simulator's theater.lst or removes it.\n"
    "  EDITION       TS (the later edition) or V4 (version 4.0), in any letter case\n"
    "  SIGN          + adds the line unless the list has it,\n"
    "                - removes every copy of it\n"
    "  THEATER-LINE  the whole list line; letter case does not matter when comparing\n"
    "The arguments are read as one command line, joined by single blanks.\n"
    "The installation directory is read from the registry (on Linux the Wine\n"
    "prefix's system.reg, $WINEPREFIX or ~/.wine). Lines shorter than 3 characters\n"
    "are dropped from the list on every run. The theater line \"version\" also shows\n"
    "the version.\n"
    "Help also answers to -help, /help, -h, /h, -? and /?; the version to -version\n"
    "and /version. Exit code 0 when the list was updated, 1 after an error.\n"
    "Example: rosterfix TS + My Theater\n";

}  // namespace listupdate
