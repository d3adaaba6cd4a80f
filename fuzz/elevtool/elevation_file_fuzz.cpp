// Feeds arbitrary bytes as a saved elevation file to ReadElevationFile. Bytes 0 and 1 give
// the grid's rows and columns (0 to 127), byte 2 bit 0 a stop already requested; the rest
// is the file. The grid must hold what a plain walk over the values gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "elevtool/elevation_file.h"
#include "elevtool/elevation_grid.h"
#include "fuzz/fuzz_files.h"
#include "platform/progress.h"
#include "terrain/byte_order.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The counter may name a run's last cell past the grid, but never a cell past the file's
// reach: a run covers at most 32268 cells.
class BoundedProgress final : public platform::Progress {
 public:
  BoundedProgress(int limit, bool cancelled) : limit_(limit), cancelled_(cancelled) {}
  void Begin(std::string_view, int) override {}
  void SetPosition(int position) override { Check(position >= 0 && position <= limit_); }
  void Step() override {}
  void SetText(platform::ProgressField, std::string_view) override {}
  bool CancelRequested() override { return cancelled_; }

 private:
  int limit_;
  bool cancelled_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::int32_t rows = data[0] & 0x7F, columns = data[1] & 0x7F;
  const bool stop = (data[2] & 1) != 0;
  const std::uint8_t* file = data + 3;
  const std::size_t fileSize = size - 3;
  const std::string path = fuzz_support::InputFiles::Get().Write("saved.dat", {file, fileSize});

  // The values as the format defines them: literals down to -500, lower values runs of zeros.
  const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
  std::vector<std::int16_t> expected(cells, 0);
  std::size_t filled = 0, at = 0;
  bool runPastEnd = false;
  while (filled < cells && at + 2 <= fileSize) {
    std::int16_t v = terrain::ReadI16LE(file + at);
    at += 2;
    if (v >= elevtool::kLowestSavedElevation) {
      expected[filled++] = v;
    } else {
      const std::size_t run = static_cast<std::size_t>(elevtool::kLowestSavedElevation - v);
      runPastEnd = filled + run > cells;
      filled = std::min(cells, filled + run);
    }
  }
  // A file that goes on past the last cell was saved for another grid.
  const bool longer = runPastEnd || at < fileSize;

  BoundedProgress progress(static_cast<int>(cells) + 32768, stop);
  elevtool::ElevationGrid grid = elevtool::ElevationGrid::Zeroed(3, 3);  // replaced by the read
  grid.values[4] = 99;
  elevtool::ElevationFileRead read = elevtool::ReadElevationFile(path, rows, columns, grid, progress);
  Check(read.status != elevtool::ElevationFileStatus::CannotOpen && read.status != elevtool::ElevationFileStatus::NoMemory);
  Check(grid.rows == rows && grid.columns == columns && grid.values.size() == cells);
  if (cells == 0) {
    Check(read.status == elevtool::ElevationFileStatus::Read && read.cellsRead == 0);
    Check(read.longerThanGrid == (fileSize > 0));
    return 0;
  }
  if (fileSize < 2) {
    Check(read.status == elevtool::ElevationFileStatus::Truncated && read.cellsRead == 0);
    return 0;
  }
  if (stop) {
    Check(read.status == elevtool::ElevationFileStatus::Stopped && read.cellsRead == 0);
    return 0;
  }
  if (filled < cells) {
    Check(read.status == elevtool::ElevationFileStatus::Truncated && read.cellsRead == filled);
    // What was read before the end stays; the rest is zero, not the last value repeated.
    for (std::size_t i = 0; i < cells; ++i) Check(grid.values[i] == expected[i]);
    return 0;
  }
  Check(read.status == elevtool::ElevationFileStatus::Read && read.cellsRead == cells);
  Check(read.longerThanGrid == longer);
  for (std::size_t i = 0; i < cells; ++i) Check(grid.values[i] == expected[i]);
  return 0;
}
