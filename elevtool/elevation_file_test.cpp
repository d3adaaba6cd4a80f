#include "elevtool/elevation_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "elevtool/testing/cancel_after_progress.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"

namespace elevtool {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::vector<std::uint8_t> Values(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int v : values) {
    std::uint8_t b[2];
    terrain::WriteI16LE(b, static_cast<std::int16_t>(v));
    bytes.insert(bytes.end(), b, b + 2);
  }
  return bytes;
}

struct Reading {
  ElevationFileRead result;
  ElevationGrid grid;
};
Reading ReadFile(const std::vector<std::uint8_t>& bytes, int rows, int columns) {
  TempDir dir;
  WriteBytes(dir / "saved.dat", bytes);
  Reading r;
  platform::NullProgress progress;
  r.result = ReadElevationFile(dir / "saved.dat", rows, columns, r.grid, progress);
  return r;
}

TEST(ReadElevationFile, LiteralsAndZeroRuns) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    int cells;
    std::vector<std::int16_t> expected;
    bool longer = false;  // the file goes on past the last cell
  } cases[] = {
      {Values({5, -503, 7}), 5, {5, 0, 0, 0, 7}},
      {Values({-500, -501, 3}), 3, {-500, 0, 3}},
      {Values({1, -503}), 4, {1, 0, 0, 0}},               // a run that ends on the last cell
      {Values({1, -32768}), 4, {1, 0, 0, 0}, true},       // a run never passes the last cell
      {Values({1, 2, 3, 4, 99, 98}), 4, {1, 2, 3, 4}, true},  // bytes after the last cell are not read
      {{1, 0, 2, 0, 3, 0, 4, 0, 9}, 4, {1, 2, 3, 4}, true},    // one byte is enough
  };
  for (const Case& c : cases) {
    Reading r = ReadFile(c.bytes, 1, c.cells);
    EXPECT_EQ(r.result.status, ElevationFileStatus::Read);
    EXPECT_EQ(r.result.longerThanGrid, c.longer) << c.bytes.size();
    EXPECT_EQ(std::vector<std::int16_t>(r.grid.values.begin(), r.grid.values.end()), c.expected);
    EXPECT_EQ(r.grid.rows, 1);
    EXPECT_EQ(r.grid.columns, c.cells);
  }
}

TEST(ReadElevationFile, ShortFileIsReportedNotPaddedWithItsLastValue) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::size_t cellsRead;
  } cases[] = {{{}, 0}, {Values({4, 4}), 2}, {Values({4, -502}), 3}, {{7, 0, 9}, 1}};
  for (const Case& c : cases) {
    Reading r = ReadFile(c.bytes, 2, 4);
    EXPECT_EQ(r.result.status, ElevationFileStatus::Truncated);
    EXPECT_EQ(r.result.cellsRead, c.cellsRead);
  }
  TempDir dir;
  ElevationGrid grid;
  platform::NullProgress progress;
  EXPECT_EQ(ReadElevationFile(dir / "missing.dat", 2, 2, grid, progress).status,
            ElevationFileStatus::CannotOpen);
}

TEST(ReadElevationFile, ACancelIsSeenWhenTheNextChunkIsRead) {
  // 300000 literal cells: the file is read in chunks of 131072 cells (256 KiB), and the
  // cancel is asked after each chunk comes in.
  const int rows = 600, columns = 500;
  std::vector<std::uint8_t> bytes(2u * rows * columns);
  for (std::size_t i = 0; i < bytes.size(); i += 2) terrain::WriteI16LE(bytes.data() + i, 7);
  TempDir dir;
  WriteBytes(dir / "saved.dat", bytes);
  const struct {
    long long queries;
    ElevationFileStatus status;
    std::size_t cellsRead;
  } cases[] = {{0, ElevationFileStatus::Stopped, 0},
               {1, ElevationFileStatus::Stopped, 131072},
               {2, ElevationFileStatus::Stopped, 262144},
               {3, ElevationFileStatus::Read, 300000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queries);
    ElevationGrid grid;
    testing_progress::CancelAfterProgress progress(c.queries);
    ElevationFileRead read = ReadElevationFile(dir / "saved.dat", rows, columns, grid, progress);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.cellsRead, c.cellsRead);
    EXPECT_EQ(progress.Queries(), std::min(c.queries + 1, 3LL));
  }
}

TEST(WriteElevationFile, WritesEveryPostAndReadsBackClampingWhatWouldBecomeARun) {
  LevelMatrix m;
  ASSERT_TRUE(m.Allocate(64, 64));
  for (std::size_t i = 0; i < m.Count(); ++i)
    m.Elevations()[i] = static_cast<std::int16_t>(static_cast<int>(i * 37 % 3000) - 700);
  TempDir dir;
  platform::RecordingProgress progress;
  ElevationFileWrite w = WriteElevationFile(dir / "saved.dat", m, progress);
  ASSERT_TRUE(w.written);
  EXPECT_EQ(ReadBytes(dir / "saved.dat").size(), 2 * m.Count());
  std::size_t below = 0;
  for (std::size_t i = 0; i < m.Count(); ++i) below += m.Elevations()[i] < -500;
  EXPECT_GT(below, 0u);
  EXPECT_EQ(w.clamped, below);
  EXPECT_EQ(progress.events[0], "text counter 0");
  EXPECT_EQ(progress.events[2], "text counter 100");

  ElevationGrid grid;
  ASSERT_EQ(ReadElevationFile(dir / "saved.dat", 64, 64, grid, progress).status, ElevationFileStatus::Read);
  for (std::size_t i = 0; i < m.Count(); ++i)
    ASSERT_EQ(grid.values[i], std::max<std::int16_t>(m.Elevations()[i], -500)) << i;

  EXPECT_FALSE(WriteElevationFile(dir / "no/such/dir/saved.dat", m, progress).written);
}

TEST(WriteElevationFile, ACancelIsSeenAfterEachPieceOfTheFile) {
  // 250000 posts: pieces of 102400 posts, the cancel asked after each whole one.
  LevelMatrix m;
  ASSERT_TRUE(m.Allocate(500, 500));
  TempDir dir;
  const struct {
    long long queries;
    bool written;
  } cases[] = {{0, false}, {1, false}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queries);
    testing_progress::CancelAfterProgress progress(c.queries);
    ElevationFileWrite w = WriteElevationFile(dir / "saved.dat", m, progress);
    EXPECT_EQ(w.written, c.written);
    EXPECT_EQ(w.stopped, !c.written);
    EXPECT_EQ(progress.Queries(), std::min(c.queries + 1, 2LL));
  }
}

TEST(WriteElevationFile, AFailureTellsItsReason) {
  LevelMatrix m;
  ASSERT_TRUE(m.Allocate(512, 512));  // more than one chunk of posts
  TempDir dir;
  platform::NullProgress progress;
  const struct {
    std::string path;
    int error;
  } cases[] = {{dir / "no/such/dir/saved.dat", ENOENT}, {"/dev/full", ENOSPC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    errno = 0;
    ElevationFileWrite w = WriteElevationFile(c.path, m, progress);
    EXPECT_FALSE(w.written);
    EXPECT_EQ(w.error, c.error);
  }
}

TEST(CopyReplacementElevations, CopiesOnlyElevations) {
  LevelMatrix level, replacement;
  ASSERT_TRUE(level.Allocate(32, 32));
  ASSERT_TRUE(replacement.Allocate(32, 32));
  for (std::size_t i = 0; i < level.Count(); ++i) {
    level.Set(i, {9, 1, 2, 3, 4});
    replacement.Set(i, {5, static_cast<std::int16_t>(i), 6, 7, 8});
  }
  platform::RecordingProgress progress;
  ASSERT_TRUE(CopyReplacementElevations(level, replacement, 32, progress));
  for (std::size_t i = 0; i < level.Count(); ++i)
    ASSERT_EQ(level.Get(i), (terrain::TerrainPost{9, static_cast<std::int16_t>(i), 2, 3, 4}));
  EXPECT_EQ(progress.events.size(), 2u * 32);
  LevelMatrix other;
  ASSERT_TRUE(other.Allocate(16, 16));
  EXPECT_FALSE(CopyReplacementElevations(level, other, 16, progress));
}

}  // namespace
}  // namespace elevtool
