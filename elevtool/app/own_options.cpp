#include "elevtool/app/own_options.h"

#include <algorithm>
#include <array>
#include <string>

#include "elevtool/app/app_texts.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/run_settings.h"
#include "platform/console.h"
#include "platform/own_words.h"
#include "platform/printed_text.h"
#include "platform/text_util.h"

namespace meshmend {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

OwnWords FindOwnWords(std::string_view line) {
  OwnWords own;
  line = line.substr(0, std::min(line.find('~'), line.find('@')));
  for (std::size_t p = 0; p < line.size();) {
    if (IsBlank(line[p])) {
      ++p;
      continue;
    }
    std::size_t end = p;
    while (end < line.size() && !IsBlank(line[end])) ++end;
    const std::string_view word = line.substr(p, end - p);
    if (platform::IsHelpWord(word, platform::LetterCase::Ignored)) own.help = true;
    if (platform::IsVersionWord(word, platform::LetterCase::Ignored)) own.version = true;
    p = end;
  }
  return own;
}

std::optional<int> HandleOwnWords(std::string_view line, std::FILE* out, std::FILE* err) {
  const OwnWords own = FindOwnWords(line);
  if (own.help) std::fwrite(kUsage.data(), 1, kUsage.size(), out);
  if (own.version) {
    const std::string_view version = elevtool::texts::kVersion;
    std::fprintf(out, "%.*s\n", static_cast<int>(version.size()), version.data());
  }
  if (own.help || own.version) return platform::FinishPrintedText(out, err, kProgramName);

  const elevtool::CommandLineParse parse = elevtool::ParseCommandLine(line);
  if (!elevtool::IsRefusal(parse.stop)) return std::nullopt;
  platform::ConsoleMessages messages(err);
  elevtool::ShowRefusal(parse, messages);
  return elevtool::kExitRefusedCommandLine;
}

}  // namespace meshmend
