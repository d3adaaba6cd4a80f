#include "listupdate/command_line.h"

#include <cstddef>

#include "platform/text_util.h"

namespace listupdate {

platform::OwnRequests FindOwnWords(std::string_view commandLine) {
  return platform::FindOwnRequests({&commandLine, 1}, platform::LetterCase::Exact);
}

std::string TrimBlanks(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

static std::string AsciiUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

static bool Fail(platform::Messages& messages, std::string_view text) {
  messages.Show(kErrorTitle, text, platform::MessageIcon::Error);
  return false;
}

bool ParseCommandLine(UpdaterState& state, platform::Messages& messages) {
  const std::string& line = state.command_line;
  // The edition is everything before the first sign; `sign` is its 0-based index
  // (line.size() when there is none).
  size_t sign = line.find_first_of("+-");
  if (sign == std::string::npos) sign = line.size();
  state.edition = AsciiUpper(TrimBlanks(std::string_view(line).substr(0, sign)));
  if (state.edition != kEditionV4 && state.edition != kEditionTs) return Fail(messages, kNoEdition);

  state.action_sign = sign < line.size() ? line.substr(sign, 1) : std::string();
  if (state.action_sign != "-" && state.action_sign != "+") return Fail(messages, kNoSign);

  // The line is taken as at most (length - 4) characters after the sign: the whole rest in
  // "TS + line", one character short when the sign follows the token directly. Fewer than
  // 4 characters ("TS+") leave no room for a line at all.
  if (line.size() < 4) return Fail(messages, kCommandLineTooShort);
  state.theater_line = TrimBlanks(std::string_view(line).substr(sign + 1, line.size() - 4));

  // A line break would put several lines into the list, or a line the simulator reads
  // differently from this program.
  if (state.theater_line.find_first_of("\r\n") != std::string::npos)
    return Fail(messages, kLineBreakInLine);

  if (state.theater_line == kVersionWord) {
    messages.Show(state.version_text, platform::FormatText(kVersionBox, {state.version_text}),
                  platform::MessageIcon::Information);
  }
  return true;
}

}  // namespace listupdate
