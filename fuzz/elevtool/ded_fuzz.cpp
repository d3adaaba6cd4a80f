// Feeds arbitrary bytes to the DED parser and, when it accepts them, builds the grid.
#include <cstddef>
#include <cstdint>

#include "elevtool/ded_import.h"
#include "platform/messages.h"
#include "platform/progress.h"

namespace {
// Answers each message with Ok at once, so a build that raises one carries on without waiting for
// a user.
class NoMessages final : public platform::Messages {
 public:
  platform::MessageAnswer Show(std::string_view, std::string_view, platform::MessageIcon,
                               platform::MessageButtons, platform::MessageText) override {
    return platform::MessageAnswer::Ok;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  elevtool::MemorySource source({data, size});
  elevtool::DedParse parse = elevtool::ParseDed(source);
  if (parse.error != elevtool::DedError::None) return 0;
  const elevtool::DedLayout& layout = parse.layout;
  if (layout.latitudeCells < 1 || layout.latitudeCells > 20 || layout.longitudeCells < 1 ||
      layout.longitudeCells > 20 || layout.profileLength < layout.cellSide)
    __builtin_trap();
  // Slots must lie between -1 and cellCount - 1: with 3 cells, 2 passes and 3 traps.
  for (const auto& column : parse.coverage.cellGrid.slots)
    for (std::int32_t slot : column)
      if (slot < -1 || slot >= parse.cellCount) __builtin_trap();
  // Accepted files may still claim a large grid of missing cells; keep runs quick.
  std::uint64_t posts = std::uint64_t(layout.latitudeCells) * layout.longitudeCells * layout.cellSide * layout.cellSide;
  // The limit is 16,777,216 posts. A full 20 by 20 layout passes with a cellSide of 204
  // (16,646,400 posts) and is skipped with 205 (16,810,000). The first factor's cast keeps the
  // whole product in 64 bits.
  if (posts > (std::uint64_t{1} << 24)) return 0;
  NoMessages messages;
  platform::NullProgress progress;
  elevtool::ElevationGrid grid;
  elevtool::DedBuild built = elevtool::BuildDedGrid(source, parse, {messages, progress}, grid);
  // Only a Built result is held to the size rule; other outcomes end the run normally.
  if (built == elevtool::DedBuild::Built &&
      grid.values.size() != std::size_t(grid.rows) * std::size_t(grid.columns))
    __builtin_trap();
  return 0;
}
