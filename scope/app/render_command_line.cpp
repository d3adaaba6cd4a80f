/*
 * Splits a command line into options with values, flags and operands, stopping at the first word
 * it can't use. The caller says which options exist; this code checks their form and leaves the
 * number of operands and the meaning of values to the caller. A caller must look at `fault` first,
 * because the other members hold just what was read before it.
 */
#include "scope/app/render_command_line.h"

#include <algorithm>
#include <charconv>

#include "platform/text_util.h"
#include "scope/render_texts.h"

namespace scope {

bool CommandWords::Has(std::string_view flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

// The search takes a view without building a string, which the map's transparent std::less<>
// allows. The pointer leads into the map and lasts as long as its entry.
const std::string* CommandWords::Value(std::string_view option) const {
  auto found = values.find(option);
  return found == values.end() ? nullptr : &found->second;
}

CommandWords ParseCommandWords(std::string_view command, const std::vector<std::string>& args,
                               const std::vector<std::string_view>& valued,
                               const std::vector<std::string_view>& flags) {
  CommandWords words;
  const std::string name(command);
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" counts as an operand, and so does any word after "--", even one that looks like
    // an option.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      words.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    // Without "=" the position is npos and the whole word is the name; "--level=3" gives
    // "--level".
    const std::string option = arg.substr(0, equals);
    const bool takesValue = std::find(valued.begin(), valued.end(), option) != valued.end();
    const bool isFlag = std::find(flags.begin(), flags.end(), option) != flags.end();
    // A flag with "=" is refused even when nothing follows the sign.
    if ((!takesValue && !isFlag) || (isFlag && equals != std::string::npos)) {
      words.fault = platform::FormatText(render_texts::kUnknownOption, {name, arg});
      return words;
    }
    // Checked before storing, so a repeated value can't silently replace the first.
    if (words.Has(option) || words.Value(option) != nullptr) {
      words.fault = platform::FormatText(render_texts::kTwice, {name, option});
      return words;
    }
    if (isFlag) {
      words.flags.push_back(option);
      continue;
    }
    if (equals != std::string::npos) {
      words.values[option] = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      // The next word is taken as it is and skipped by the loop, even if it starts with a dash:
      // "--level -1" gives the value "-1", which LevelOf then refuses.
      words.values[option] = args[++i];
    } else {
      words.fault = platform::FormatText(render_texts::kMissingValue, {name, option});
      return words;
    }
  }
  return words;
}

std::optional<int> LevelOf(std::string_view text) {
  int level = -1;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, level);
  // Parsing must use up the text, so "2x" fails although it starts with a level, and "-1" parses
  // but fails the range.
  if (text.empty() || error != std::errc() || ptr != end || level < 0 || level > 5) return std::nullopt;
  return level;
}

}  // namespace scope
