#pragma once
// The command line a Windows program is started with, made from an argument vector so
// that CommandLineToArgvW (and the C runtime's own split) hands back the same vector.

#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

/// `argument` as one word of a Windows command line: as it is when nothing in it needs
/// quoting, else in double quotes with its quotes and the backslashes before them (or
/// before the closing quote) escaped.
inline std::string QuotedArgument(std::string_view argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) return std::string(argument);
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes double only before a quote; the quote itself is escaped by one more.
    quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(2 * backslashes, '\\');
  quoted.push_back('"');
  return quoted;
}

/// `program` and `args` as one command line. The program's own word ends at the first
/// blank or at its closing quote and knows no escapes, so a path is only wrapped in quotes.
inline std::string WindowsCommandLine(std::string_view program, const std::vector<std::string>& args) {
  std::string line = program.find_first_of(" \t") == std::string_view::npos && !program.empty()
                         ? std::string(program)
                         : "\"" + std::string(program) + "\"";
  for (const std::string& argument : args) line += " " + QuotedArgument(argument);
  return line;
}

}  // namespace testing_support
