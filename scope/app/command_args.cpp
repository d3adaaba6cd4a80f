/*
 * Sorts a command's words into one directory, known options and a help flag, in a single pass from
 * left to right. The first word that fits nowhere ends the pass with a message and no result.
 */
#include "scope/app/command_args.h"

#include "platform/text_util.h"
#include "scope/app/app_texts.h"

namespace scope {

namespace {

// The hint is printed by its length, so it need not end in a null character.
void Refuse(std::FILE* err, const std::string& line) {
  std::fprintf(err, "%s\n%.*s\n", line.c_str(), static_cast<int>(texts::kSeeHelp.size()), texts::kSeeHelp.data());
}

}  // namespace

std::optional<CommandArgs> ParseCommandArgs(const std::string& command, const std::vector<std::string>& args,
                                            const std::set<std::string>& known, std::FILE* err) {
  CommandArgs parsed;
  bool haveDir = false, onlyOperands = false;
  for (const std::string& arg : args) {
    if (!onlyOperands && arg == "--") {
      onlyOperands = true;
    } else if (!onlyOperands && (arg == "-h" || arg == "--help")) {
      parsed.help = true;
    } else if (!onlyOperands && arg.size() > 1 && arg[0] == '-') {
      if (known.count(arg) == 0) {
        Refuse(err, platform::FormatText(texts::kBadOption, {command, arg}));
        return std::nullopt;
      }
      parsed.options.insert(arg);
    } else if (haveDir) {
      Refuse(err, platform::FormatText(texts::kExtraArgument, {command, arg}));
      return std::nullopt;
    } else {
      parsed.dir = arg;
      haveDir = true;
    }
  }
  // Help excuses a missing directory, but not an unknown option or a second operand.
  if (!haveDir && !parsed.help) {
    Refuse(err, platform::FormatText(texts::kNoDirectory, {command}));
    return std::nullopt;
  }
  return parsed;
}

}  // namespace scope
