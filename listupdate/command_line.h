#pragma once
// rosterfix's command line: edition token, "+" or "-", and the theater line.
// rosterfix's line is parsed here, in the engine, from the line main joins out of argv.

#include <string>
#include <string_view>

#include "listupdate/updater_state.h"
#include "platform/command_line_join.h"
#include "platform/messages.h"
#include "platform/own_words.h"

namespace listupdate {

/// How main joins rosterfix's arguments: never quoted, as the installers write the line
/// ("TS + My Theater"). The theater line is the rest of the line, blanks and all, so a
/// quote added round an argument would become part of the line written to the list.
inline constexpr platform::ArgumentQuoting kArgumentQuoting = platform::ArgumentQuoting::Never;

/// Help or version asked for: only when the whole command line is one spelling, in its
/// letter case. None of them begins with an edition token, so no working command line
/// changes meaning (the theater line "version" is another thing: it shows the version box
/// and goes on).
platform::OwnRequests FindOwnWords(std::string_view commandLine);

/// Blanks (spaces only) removed at both ends.
std::string TrimBlanks(std::string_view text);

/// Sets edition, action_sign and theater_line from command_line. Shows the version box
/// for the line "version" and goes on. False, after a critical box, when the run must end.
bool ParseCommandLine(UpdaterState& state, platform::Messages& messages);

}  // namespace listupdate
