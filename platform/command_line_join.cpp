/*
 * Joins the arguments after the program name into one line with single blanks.
 */
#include "platform/command_line_join.h"

#include <string_view>

namespace platform {

std::string JoinCommandLine(int argc, const char* const* argv, ArgumentQuoting quoting) {
  if (argc <= 1) return {};
  // A lone argument comes back unquoted, even with blanks in it.
  if (argc == 2) return argv[1];
  std::string line;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument(argv[i]);
    if (i > 1) line.push_back(' ');
    // An argument that already holds a quote gets none added.
    bool quote = quoting == ArgumentQuoting::ArgumentsWithBlanks && argument.find(' ') != std::string_view::npos &&
                 argument.find('"') == std::string_view::npos;
    if (quote) line.push_back('"');
    line.append(argument);
    if (quote) line.push_back('"');
  }
  return line;
}

}  // namespace platform
