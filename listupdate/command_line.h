#pragma once
// rosterfix's command line: edition token, "+" or "-", and the theater line.

#include <string>
#include <string_view>

#include "listupdate/updater_state.h"
#include "platform/messages.h"

namespace listupdate {

/// The arguments after the program's path as one command line, joined by single blanks
/// (the form the installers write it in: "TS + My Theater").
std::string JoinCommandLine(int argc, const char* const* argv);

/// True when the command line is exactly one of the usual spellings of help: "--help",
/// "-help", "/help", "-h", "/h", "-?" or "/?". None of them begins with an edition token,
/// so no working command line changes meaning.
bool IsHelpRequest(std::string_view commandLine);

/// True when the command line is exactly "--version", "-version" or "/version" (the
/// theater line "version" is another thing: it shows the version box and goes on).
bool IsVersionRequest(std::string_view commandLine);

/// Blanks (spaces only) removed at both ends.
std::string TrimBlanks(std::string_view text);

/// Sets edition, action_sign and theater_line from command_line. Shows the version box
/// for the line "version" and goes on. False, after a critical box, when the run must end.
bool ParseCommandLine(UpdaterState& state, platform::Messages& messages);

}  // namespace listupdate
