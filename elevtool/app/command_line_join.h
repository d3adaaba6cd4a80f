#pragma once
// The raw command line meshmend's grammar reads, made from a POSIX argument vector: the
// text after the program name, as one string.

#include <string>
#include <string_view>

namespace meshmend {

/// Joins argv[1..] with single blanks. An argument that holds a blank (and no double
/// quote of its own) is wrapped in double quotes, so that a path with blanks reaches the
/// grammar as a quoted path does. A lone argument is the whole line as it is: a script
/// may hand over a command line written for the original system in one piece.
std::string JoinCommandLine(int argc, const char* const* argv);

}  // namespace meshmend
