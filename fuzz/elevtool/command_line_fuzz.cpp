// Feeds arbitrary text to the command-line grammar and checks what a run relies on.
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
  return 0;
}
