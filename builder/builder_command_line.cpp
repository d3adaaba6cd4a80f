/*
 * Turns argument words into a BuilderCommandLine in one left-to-right pass: each word is classed
 * as option or plain argument, then sets a flag, fills the directory or records a fault. Parsing
 * goes on after a fault, so the other fields still reflect the rest of the line and don't show
 * that it was refused.
 */
#include "builder/builder_command_line.h"

#include <filesystem>

#include "platform/fs_path.h"
#include "platform/own_words.h"
#include "platform/text_util.h"

namespace builder {

using platform::EqualsIgnoreCase;

namespace {

// `arg` (with its "/") is one of the words lodforge knows.
bool IsOwnWord(std::string_view arg) {
  for (std::string_view own : {"auto", "l3only", "l01only"})
    if (EqualsIgnoreCase(arg.substr(1), own)) return true;
  return platform::IsHelpWord(arg, platform::LetterCase::Ignored) ||
         platform::IsVersionWord(arg, platform::LetterCase::Ignored);
}

// The error_code overload keeps a failed lookup from throwing; the path then counts as not
// existing.
bool Exists(std::string_view path) {
  std::error_code error;
  return std::filesystem::exists(platform::FsPath(path), error);
}

void Refuse(BuilderCommandLine& line, LineFault fault, std::string_view arg) {
  // The first fault wins: for "first second /bogus" the word kept is "second".
  if (line.fault != LineFault::None) return;
  line.fault = fault;
  line.faultWord = std::string(arg);
}

}  // namespace

BuilderCommandLine ParseBuilderCommandLine(const std::vector<std::string_view>& args,
                                           SlashArguments slash, const PathExists& exists) {
  BuilderCommandLine line;
  // The help and version words count wherever they stand; below they are known words.
  const platform::OwnRequests own = platform::FindOwnRequests(args, platform::LetterCase::Ignored);
  line.showHelp = own.help;
  line.showVersion = own.version;
  bool haveDirectory = false;
  for (std::string_view arg : args) {
    bool option = !arg.empty() && (arg.front() == '/' || arg.front() == '-');
    // "/home/me" has a second slash, so it is a path without a disk lookup; "/atuo" has none and
    // stays an option unless such a path exists. Own words skip this test, so a directory named
    // "/auto" can't shadow the option.
    if (option && arg.front() == '/' && slash == SlashArguments::AreOptionsOrPaths && !IsOwnWord(arg))
      option = arg.find('/', 1) == std::string_view::npos && !(exists ? exists(arg) : Exists(arg));
    if (option) {
      std::string_view word = arg.substr(1);
      if (EqualsIgnoreCase(word, "auto")) {
        line.autoRun = 1;
      } else if (EqualsIgnoreCase(word, "l3only")) {
        line.level3Only = 1;
      } else if (EqualsIgnoreCase(word, "l01only")) {
        line.levels01Only = 1;
      } else if (!platform::IsHelpWord(arg, platform::LetterCase::Ignored) &&
                 !platform::IsVersionWord(arg, platform::LetterCase::Ignored)) {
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

}  // namespace builder
