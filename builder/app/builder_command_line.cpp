/*
 * Turns the program's arguments into a BuilderCommandLine in one pass. Each argument is first
 * sorted into option or plain argument, with a leading "/" judged by the platform's rule, and then
 * sets a field or is refused.
 */
#include "builder/app/builder_command_line.h"

#include <filesystem>

#include "platform/text_util.h"

namespace lodforge {

using platform::EqualsIgnoreCase;

namespace {

// Has to list the same words as the chain in ParseBuilderCommandLine; a word missing here could be
// taken for a path when it follows a "/".
bool IsOwnWord(std::string_view word) {
  for (std::string_view own : {"auto", "l3only", "l01only", "help", "h", "?", "version"})
    if (EqualsIgnoreCase(word, own)) return true;
  return false;
}

bool Exists(std::string_view path) {
  // With the error code a path that cannot be examined counts as absent instead of throwing.
  std::error_code error;
  return std::filesystem::exists(std::filesystem::path(path), error);
}

void Refuse(BuilderCommandLine& line, LineFault fault, std::string_view arg) {
  // Only the first fault is kept; later ones do not replace it.
  if (line.fault != LineFault::None) return;
  line.fault = fault;
  line.faultWord = std::string(arg);
}

}  // namespace

BuilderCommandLine ParseBuilderCommandLine(const std::vector<std::string_view>& args,
                                           SlashArguments slash, const PathExists& exists) {
  BuilderCommandLine line;
  // A flag of its own, since an empty theaterDir cannot tell "none given" from "given but empty".
  bool haveDirectory = false;
  for (std::string_view arg : args) {
    bool option = !arg.empty() && (arg.front() == '/' || arg.front() == '-');
    // "/home/me" has a second slash and is a path; "/tmp" is one only if it exists, otherwise it
    // stays an option.
    if (option && arg.front() == '/' && slash == SlashArguments::AreOptionsOrPaths && !IsOwnWord(arg.substr(1)))
      option = arg.find('/', 1) == std::string_view::npos && !(exists ? exists(arg) : Exists(arg));
    if (option) {
      // A lone "-" leaves an empty word, which matches nothing and is refused.
      std::string_view word = arg.substr(1);
      // "--help" and "--version" as most programs spell them; other doubled dashes stay unknown.
      if (word.size() > 1 && word.front() == '-' &&
          (EqualsIgnoreCase(word.substr(1), "help") || EqualsIgnoreCase(word.substr(1), "version")))
        word.remove_prefix(1);
      if (EqualsIgnoreCase(word, "auto")) {
        line.autoRun = 1;
      } else if (EqualsIgnoreCase(word, "l3only")) {
        line.level3Only = 1;
      } else if (EqualsIgnoreCase(word, "l01only")) {
        line.levels01Only = 1;
      } else if (EqualsIgnoreCase(word, "help") || EqualsIgnoreCase(word, "h") || word == "?") {
        line.showHelp = true;
      } else if (EqualsIgnoreCase(word, "version")) {
        line.showVersion = true;
      } else {
        Refuse(line, LineFault::UnknownOption, arg);
      }
      continue;
    }
    // The first plain argument is the directory, even when it is empty.
    if (haveDirectory) {
      Refuse(line, LineFault::SecondDirectory, arg);
      continue;
    }
    line.theaterDir = std::string(arg);
    haveDirectory = true;
  }
  return line;
}

}  // namespace lodforge
