// Feeds arbitrary text to the command-line grammar and checks what a run relies on, and
// that a line it refuses names a word of that line. The same bytes split at NUL bytes are
// the arguments of the subcommand form, checked likewise.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elevtool/run_settings.h"
#include "elevtool/subcommand_line.h"

namespace {

void CheckSubcommandLine(std::string_view bytes) {
  std::vector<std::string> args;
  for (std::size_t start = 0;;) {
    const std::size_t nul = bytes.find('\0', start);
    args.emplace_back(bytes.substr(start, nul == std::string_view::npos ? std::string_view::npos : nul - start));
    if (nul == std::string_view::npos) break;
    start = nul + 1;
  }
  if (!elevtool::IsSubcommandWord(args[0])) return;
  const elevtool::SubcommandParse parse = elevtool::ParseSubcommandLine(args);
  const elevtool::RunSettings& s = parse.settings;
  if (!s.nativePaths || s.theaterName.size() > elevtool::kMaxTheaterName) __builtin_trap();
  if (s.bmpInput && !s.elevationMode) __builtin_trap();
  if (parse.fault == elevtool::SubcommandFault::None) {
    if (!parse.help && !elevtool::SubcommandFaultLine(parse).empty()) __builtin_trap();
    if (s.currentLevel < 0 || s.currentLevel > 5) __builtin_trap();
    if (s.multiLevel && (s.lastLevel < 1 || s.lastLevel > 5 || s.currentLevel != 0)) __builtin_trap();
  } else if (elevtool::SubcommandFaultLine(parse).empty() || s.elevationMode) {
    __builtin_trap();  // a refused line says why and runs nothing
  }
  if (elevtool::SubcommandUsage(args[0]).empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  CheckSubcommandLine(line);
  elevtool::CommandLineParse parse = elevtool::ParseCommandLine(line);
  const elevtool::RunSettings& s = parse.settings;
  if (s.theaterName.size() > elevtool::kMaxTheaterName) __builtin_trap();
  if (s.bmpInput && !s.elevationMode) __builtin_trap();
  if (parse.stop == elevtool::CommandLineStop::None) {
    if (s.currentLevel < 0 || s.currentLevel > 5) __builtin_trap();
    if (s.multiLevel && (s.lastLevel < 0 || s.lastLevel > 5)) __builtin_trap();
  }
  if (parse.elevValuesRead < 0 || parse.elevValuesRead > 5) __builtin_trap();
  // A refused line names a word of its own, which a message can show; nothing else does.
  const bool refused = elevtool::IsRefusal(parse.stop);
  if (refused != !parse.badWord.empty()) __builtin_trap();
  if (refused && line.substr(0, line.find('\0')).find(parse.badWord) == std::string_view::npos) __builtin_trap();
  if (refused && parse.settings.elevationMode) __builtin_trap();
  return 0;
}
