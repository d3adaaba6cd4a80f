#pragma once
// A program's raw command line made from a POSIX argument vector: the text after the
// program name as one string, the form the original system hands a program.

#include <string>

namespace platform {

/// How JoinCommandLine takes an argument that holds a blank; each program names its own.
enum class ArgumentQuoting {
  /// Never quoted: the arguments as they are, single blanks between them.
  Never,
  /// An argument that holds a blank (and no double quote of its own) is wrapped in double
  /// quotes, so a path with blanks reaches a grammar as a quoted path does. A lone argument
  /// is the whole line as it is: a script may hand over a line written in one piece.
  ArgumentsWithBlanks,
};

/// argv[1..] joined with single blanks, each argument taken as `quoting` says; empty
/// without arguments.
std::string JoinCommandLine(int argc, const char* const* argv, ArgumentQuoting quoting);

}  // namespace platform
