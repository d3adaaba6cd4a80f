// Feeds arbitrary text to the command-line grammar and checks what a run relies on, and
// that a line it refuses names a word of that line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "elevtool/run_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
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
