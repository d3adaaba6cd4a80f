/*
 * Saves a level's elevations as bare little-endian int16 values, reads such a file into a grid,
 * and copies a replacement's elevations over a level. A stored value below kLowestSavedElevation
 * is read as a count of cells to skip, so the writer raises lower elevations to that limit to keep
 * them from being taken for skips. Reading and writing share the progress counter, and both ask
 * for a cancel only between blocks of data.
 */
#include "elevtool/elevation_file.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/output_file.h"
#include "terrain/byte_order.h"

namespace elevtool {

namespace {

/// The counter is shown for every this many cells (0, 100, 200, ...).
constexpr std::size_t kReportCells = 100;
/// Bytes a read takes from the file at a time; the cancel is asked after each.
constexpr std::size_t kReadBufferBytes = 256 * 1024;

void Report(platform::Progress& progress, std::size_t value) {
  int shown = static_cast<int>(std::min<std::size_t>(value, 0x7fffffff));
  progress.SetText(platform::ProgressField::Counter, std::to_string(shown));
  progress.SetPosition(shown);
}

}  // namespace

ElevationFileWrite WriteElevationFile(const std::string& path, const LevelMatrix& matrix,
                                      platform::Progress& progress) {
  ElevationFileWrite result;
  platform::OutputFile out;
  if (!out.Create(path)) {
    result.error = errno;
    return result;
  }
  const std::int16_t* elevations = matrix.Elevations();
  std::vector<std::uint8_t> chunk;
  // A full chunk is 102400 posts or 204800 bytes. The cancel is asked only after one, so a smaller
  // matrix is written without asking.
  constexpr std::size_t kChunkPosts = 100 * 1024;
  chunk.reserve(2 * kChunkPosts);
  bool ok = true;
  for (std::size_t i = 0; i < matrix.Count(); ++i) {
    std::int16_t v = elevations[i];
    if (v < kLowestSavedElevation) {
      v = kLowestSavedElevation;
      ++result.clamped;
    }
    std::uint8_t bytes[2];
    terrain::WriteI16LE(bytes, v);
    chunk.push_back(bytes[0]);
    chunk.push_back(bytes[1]);
    if (i % kReportCells == 0) Report(progress, i);
    if (chunk.size() >= 2 * kChunkPosts) {
      // After a failed write no further one is tried, yet the loop runs on, so `clamped` still
      // counts the whole matrix unless the user cancels.
      ok = ok && out.Write(chunk.data(), chunk.size());
      chunk.clear();
      if (progress.CancelRequested()) {
        out.Close();
        result.stopped = true;
        return result;
      }
    }
  }
  ok = ok && out.Write(chunk.data(), chunk.size());
  // Close gives the errno of the first failed write, whether it was there or earlier.
  result.written = out.Close() && ok;
  if (!result.written) result.error = errno;
  return result;
}

ElevationFileRead ReadElevationFile(const std::string& path, std::int32_t rows, std::int32_t columns,
                                    ElevationGrid& grid, platform::Progress& progress) {
  ElevationFileRead result;
  platform::File file;
  if (!file.OpenRead(path)) return result;
  std::uint64_t position = 0;  // where the next read starts
  auto read = [&](void* into, std::size_t size) {
    const std::size_t got = file.ReadAt(position, into, size);
    position += got;
    return got;
  };
  // Released only once the file is open, so a failed open leaves the caller's grid alone, and
  // before the new allocation, so the two need not fit in memory together.
  grid.Release();
  // Negative sizes become an empty grid; any byte in the file then makes it longer than the grid.
  if (rows < 0 || columns < 0) rows = columns = 0;
  try {
    grid = ElevationGrid::Zeroed(rows, columns);
  } catch (const std::bad_alloc&) {
    grid.Release();
    result.status = ElevationFileStatus::NoMemory;
    return result;
  }
  const std::size_t cells = grid.values.size();
  std::vector<std::uint8_t> buffer(kReadBufferBytes);
  std::size_t have = 0, at = 0;  // bytes in the buffer, next byte to use
  std::size_t i = 0;
  while (i < cells) {
    if (at + 2 > have) {
      // Keep an odd byte left over and refill.
      std::size_t rest = have - at;
      if (rest > 0) buffer[0] = buffer[at];
      have = rest + read(buffer.data() + rest, buffer.size() - rest);
      at = 0;
      // Checked before the cancel, so a file that ends early, even on an odd byte, is reported as
      // truncated.
      if (have < 2) {
        result.status = ElevationFileStatus::Truncated;
        result.cellsRead = i;
        return result;
      }
      if (progress.CancelRequested()) {
        result.status = ElevationFileStatus::Stopped;
        result.cellsRead = i;
        return result;
      }
    }
    std::int16_t v = terrain::ReadI16LE(buffer.data() + at);
    at += 2;
    if (v >= kLowestSavedElevation) {
      grid.values[i] = v;
      if (i % kReportCells == 0) Report(progress, i);
      ++i;
    } else {
      // The distance below the limit is the number of cells to skip, and they keep their zeros.
      // From cell 91, a value 10 below skips cells 91 to 100, reports 100 and goes on at 101.
      std::size_t run = static_cast<std::size_t>(kLowestSavedElevation - v);
      std::size_t lastCell = i + run - 1;  // the run's last cell, as the counter shows it
      if (i + run > cells) result.longerThanGrid = true;
      // A run may reach past the end; the index is held at the cell count so that the loop ends
      // normally, with the excess noted in `longerThanGrid`.
      i = std::min(cells, i + run);
      if (lastCell % kReportCells == 0) Report(progress, lastCell);
    }
  }
  result.status = ElevationFileStatus::Read;
  result.cellsRead = cells;
  std::uint8_t more;
  // Even a single byte left in the buffer or the file counts as excess.
  if (at < have || read(&more, 1) == 1) result.longerThanGrid = true;
  return result;
}

bool CopyReplacementElevations(LevelMatrix& level, const LevelMatrix& replacement, int progressInterval,
                               platform::Progress& progress) {
  if (level.PostsAcross() != replacement.PostsAcross() || level.PostsDown() != replacement.PostsDown())
    return false;
  std::copy(replacement.Elevations(), replacement.Elevations() + replacement.Count(), level.Elevations());
  // The copy is already complete here, so this only plays the counter through. An interval of zero
  // would never advance the loop, hence the guard.
  if (progressInterval > 0)
    for (std::size_t i = 0; i < level.Count(); i += static_cast<std::size_t>(progressInterval)) Report(progress, i);
  return true;
}

}  // namespace elevtool
