#include "builder/app/builder_command_line.h"

#include "platform/text_util.h"

namespace lodforge {

using platform::EqualsIgnoreCase;

namespace {

bool IsOwnWord(std::string_view word) {
  for (std::string_view own : {"auto", "l3only", "l01only", "help", "h", "?", "version"})
    if (EqualsIgnoreCase(word, own)) return true;
  return false;
}

}  // namespace

BuilderCommandLine ParseBuilderCommandLine(const std::vector<std::string_view>& args,
                                           SlashArguments slash) {
  BuilderCommandLine line;
  bool haveDirectory = false;
  for (std::string_view arg : args) {
    bool option = !arg.empty() && (arg.front() == '/' || arg.front() == '-');
    if (option && arg.front() == '/' && slash == SlashArguments::AreOptionsOrPaths)
      option = IsOwnWord(arg.substr(1));
    if (option) {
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
        line.ignoredOptions.emplace_back(arg);
      }
      continue;
    }
    // Only the first plain argument counts, even when it is empty.
    if (!haveDirectory) {
      line.theaterDir = std::string(arg);
      haveDirectory = true;
    }
  }
  return line;
}

}  // namespace lodforge
