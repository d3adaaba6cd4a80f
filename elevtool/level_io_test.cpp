/*
 * Runs LoadLevel and SaveLevel on small square levels in a temporary directory and checks posts,
 * progress, file bytes, stops and message boxes. Level writes the pair of files when constructed;
 * its Load and Save reopen them first, so edits made to the files in between are seen. Relief
 * supplies the default posts, with a sea whose blocks share a stored copy. Stops come from
 * progress objects that cancel on the first report or after a given number of queries.
 */
#include "elevtool/level_io.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "elevtool/testing/cancel_after_progress.h"
#include "elevtool/testing/level_files_for_tests.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/level_reader.h"

namespace elevtool {
namespace {

using terrain::PostLayout;
using terrain::TerrainPost;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

/// A relief with a flat sea in the south-west quarter, so that many blocks are shared.
TerrainPost Relief(int x, int y) {
  // The sea covers block columns and rows 0 to 3, 16 positions with equal posts. A level of 4
  // blocks a side is therefore sea throughout.
  if (x < 64 && y < 64) return TerrainPost{7, 0, 1, 63, 255};
  // Texture ids from 100000 up do not fit in 16 bits, so the 7-byte layout visibly cuts them. The
  // last two fields carry x and y as bytes, so no two land blocks are alike up to 256 posts a
  // side.
  return TerrainPost{static_cast<std::uint32_t>(100000 + x % 5), static_cast<std::int16_t>(x * 7 - y * 3),
                     static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y)};
}

// The directory is declared first and so destroyed last, after the files in it have been closed.
struct Level {
  TempDir dir;
  LevelFiles files;
  LevelShape shape;
  platform::RecordingProgress progress;
  platform::RecordingMessages messages;

  // Writes the files but leaves them closed. The shape has to agree with what is written, because
  // LoadLevel takes the block counts and layout from it and not from the files.
  Level(int blocks, PostLayout layout, const testing_levels::PostAt& post = Relief) {
    shape = {blocks, blocks, layout};
    files.levelPath = dir / "terrain/theater.l2";
    files.offsetPath = dir / "terrain/theater.o2";
    testing_levels::WriteLevel(files.levelPath, blocks, layout, post);
  }
  // May be called again at any time: TerrainFile::Open closes what it held before.
  bool Open() { return files.level.Open(files.levelPath) && files.offsets.Open(files.offsetPath); }
  LevelIoResult Load(LevelMatrix& m) {
    // EXPECT and not ASSERT, since ASSERT can only be used in a function returning void.
    EXPECT_TRUE(Open());
    return LoadLevel(files, shape, m, progress, messages);
  }
  LevelIoResult Save(LevelMatrix& m) {
    EXPECT_TRUE(Open());
    // Without a base image or an output, so the level is read anew and written in place.
    return SaveLevel(files, shape, m, progress, messages);
  }
};

TEST(LoadLevel, FillsTheMatrixRowMajorFromSharedAndShuffledBlocksInBothLayouts) {
  for (PostLayout layout : {PostLayout::Nine, PostLayout::Seven}) {
    SCOPED_TRACE(layout == PostLayout::Nine ? "9-byte" : "7-byte");
    Level level(8, layout);
    LevelMatrix m;
    ASSERT_EQ(level.Load(m), LevelIoResult::Done);
    ASSERT_EQ(m.PostsAcross(), 128);
    ASSERT_EQ(m.PostsDown(), 128);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        TerrainPost expected = Relief(x, y);
        // The 7-byte layout keeps the low 16 bits of the texture id: 100000 comes back as 34464.
        if (layout == PostLayout::Seven) expected.textureId &= 0xFFFF;
        ASSERT_EQ(m.Get(m.Index(x, y)), expected) << x << "," << y;
      }
    // Progress: the block index after block rows 0 (and 10, absent here).
    EXPECT_EQ(level.progress.events, (std::vector<std::string>{"text counter 7", "pos 7"}));
    EXPECT_TRUE(level.messages.shown.empty());
  }
}

TEST(LoadLevel, PostSeventeenThirtyThreeOfA64BlockLevelComesFromBlock129) {
  Level level(64, PostLayout::Nine, [](int x, int y) {
    // The texture id is the block index and the elevation the post's place within its block, so a
    // post tells where it was read from. For (17, 33) that is 1 + 64 * 2 = 129 and 16 * 1 + 1 =
    // 17.
    return TerrainPost{static_cast<std::uint32_t>((x / 16) + 64 * (y / 16)), static_cast<std::int16_t>(16 * (y % 16) + x % 16), 0, 0, 0};
  });
  LevelMatrix m;
  ASSERT_EQ(level.Load(m), LevelIoResult::Done);
  std::size_t i = 17 + 33 * 1024;
  EXPECT_EQ(m.Index(17, 33), i);
  EXPECT_EQ(m.TextureIds()[i], 129u);     // block 2 x 64 + 1
  EXPECT_EQ(m.Elevations()[i], 16 + 1);   // post row 1, post column 1
  std::vector<std::string> expected;
  // Rows 61 to 63 form a last group that does not end on a multiple of ten, so nothing is reported
  // after row 60. The first report is 63, the second 11 * 64 - 1 = 703.
  for (int row : {0, 10, 20, 30, 40, 50, 60})
    for (std::string e : {"text counter ", "pos "}) expected.push_back(e + std::to_string((row + 1) * 64 - 1));
  EXPECT_EQ(level.progress.events, expected);
}

TEST(SaveLevel, UnchangedLevelLeavesBothFilesByteForByteInBothLayouts) {
  for (PostLayout layout : {PostLayout::Nine, PostLayout::Seven})
    for (bool keepImage : {false, true}) {
      Level level(12, layout);
      auto levelBefore = ReadBytes(level.files.levelPath);
      auto offsetsBefore = ReadBytes(level.files.offsetPath);
      LevelMatrix m;
      LevelImage image;
      ASSERT_TRUE(level.Open());
      ASSERT_EQ(LoadLevel(level.files, level.shape, m, level.progress, level.messages,
                          keepImage ? &image : nullptr),
                LevelIoResult::Done);
      EXPECT_EQ(image.Data() != nullptr, keepImage);
      ASSERT_TRUE(level.Open());
      // The image is passed in both rounds. When the load did not keep one it is empty, Matches
      // refuses it and the save reads the file itself.
      ASSERT_EQ(SaveLevel(level.files, level.shape, m, level.progress, level.messages, &image),
                LevelIoResult::Done);
      EXPECT_TRUE(m.Empty());  // released after the save
      EXPECT_EQ(ReadBytes(level.files.levelPath), levelBefore);
      EXPECT_EQ(ReadBytes(level.files.offsetPath), offsetsBefore);
    }
}

TEST(SaveLevel, ImageKeptByTheLoadIsNotUsedOnceTheFileHasChanged) {
  Level level(8, PostLayout::Nine);
  // Point position 5 at position 4's copy (both land, stored once each): position 5's old
  // copy is named by no entry.
  auto offsets = ReadBytes(level.files.offsetPath);
  // An offset entry takes 4 bytes, so that of position 5 starts at byte 20 and that of position 4
  // at byte 16.
  std::uint32_t unnamed = terrain::ReadU32LE(offsets.data() + 4 * 5);
  ASSERT_NE(unnamed, terrain::ReadU32LE(offsets.data() + 4 * 4));
  std::copy(offsets.begin() + 16, offsets.begin() + 20, offsets.begin() + 20);
  WriteBytes(level.files.offsetPath, offsets);
  LevelMatrix m;
  LevelImage image;
  ASSERT_TRUE(level.Open());
  ASSERT_EQ(LoadLevel(level.files, level.shape, m, level.progress, level.messages, &image),
            LevelIoResult::Done);
  // Someone else writes into the unnamed copy meanwhile.
  auto bytes = ReadBytes(level.files.levelPath);
  // A save writes back the whole span between the first and last named copies, so a stale image
  // spanning this byte would undo the change.
  bytes[unnamed + 10] ^= 0xFF;
  WriteBytes(level.files.levelPath, bytes);
  // The size has not changed and the write may fall in the same clock tick as the one before, so
  // the time is moved on to make the change show.
  std::filesystem::last_write_time(level.files.levelPath,
                                   std::filesystem::last_write_time(level.files.levelPath) + std::chrono::seconds(5));
  ASSERT_TRUE(level.Open());
  ASSERT_EQ(SaveLevel(level.files, level.shape, m, level.progress, level.messages, &image),
            LevelIoResult::Done);
  // Positions 4 and 5 were loaded from the same copy and hold equal posts, so the save alters
  // nothing and the foreign byte must survive.
  EXPECT_EQ(ReadBytes(level.files.levelPath), bytes);
}

TEST(SaveLevel, ChangesReachTheFileInTheLevelsOwnLayoutAndTheLastSharingPositionWins) {
  for (PostLayout layout : {PostLayout::Nine, PostLayout::Seven}) {
    Level level(8, layout);
    LevelMatrix m;
    ASSERT_EQ(level.Load(m), LevelIoResult::Done);
    // Blocks (0,0) and (3,3) are both sea and share one stored copy.
    m.Elevations()[m.Index(5, 5)] = 111;
    // In block-index order these are positions 0 and 3 * 8 + 3 = 27. Position 27 is the last to
    // name the sea copy, so its 222 stays. The 111 is never encoded, because later positions in
    // block row 0 name the same copy.
    m.Elevations()[m.Index(48 + 5, 48 + 5)] = 222;
    m.Headings()[m.Index(100, 100)] = 9;
    auto sizeBefore = ReadBytes(level.files.levelPath).size();
    ASSERT_EQ(level.Save(m), LevelIoResult::Done);
    EXPECT_EQ(ReadBytes(level.files.levelPath).size(), sizeBefore);

    terrain::LevelReader reader;
    ASSERT_TRUE(reader.Open(level.files.levelPath, platform::MapMode::ReadOnly));
    reader.SetLayout(layout);
    TerrainPost post;
    // Post (5, 5) was set to 111 but is read from the shared copy, hence 222.
    ASSERT_TRUE(reader.ReadPost(5, 5, post));
    EXPECT_EQ(post.elevation, 222);
    ASSERT_TRUE(reader.ReadPost(48 + 5, 48 + 5, post));
    EXPECT_EQ(post.elevation, 222);
    ASSERT_TRUE(reader.ReadPost(100, 100, post));
    EXPECT_EQ(post.normalHeading, 9);
    // The other fields must come back as they were, apart from the texture id bits the 7-byte
    // layout does not hold.
    TerrainPost expected = Relief(100, 100);
    if (layout == PostLayout::Seven) expected.textureId &= 0xFFFF;
    expected.normalHeading = 9;
    EXPECT_EQ(post, expected);
  }
}

// Saved into a file of its own, the level comes out as an in-place save leaves it, bytes
// past the last stored copy included, and the level file is only read.
TEST(SaveLevel, IntoAnOutputGivesTheBytesOfAnInPlaceSaveAndLeavesTheLevelFile) {
  for (bool keptImage : {false, true}) {
    SCOPED_TRACE(keptImage ? "image of the load" : "read anew");
    Level level(8, PostLayout::Nine);
    auto bytes = ReadBytes(level.files.levelPath);
    // They lie past the last stored copy, outside the image, so they can reach the output only
    // through the copying of the file's tail.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});  // no position names these
    WriteBytes(level.files.levelPath, bytes);
    LevelMatrix m;
    LevelImage image;
    ASSERT_TRUE(level.Open());
    ASSERT_EQ(LoadLevel(level.files, level.shape, m, level.progress, level.messages, &image),
              LevelIoResult::Done);
    m.Elevations()[m.Index(5, 5)] = 111;
    m.Tilts()[m.Index(100, 90)] = 3;
    // A successful save releases its matrix, so the in-place save further down needs the same
    // edited posts in a second one.
    LevelMatrix copy;
    ASSERT_TRUE(copy.Allocate(m.PostsAcross(), m.PostsDown()));
    for (std::size_t i = 0; i < m.Count(); ++i) copy.Set(i, m.Get(i));

    TerrainFile output;
    ASSERT_TRUE(output.Create(level.dir / "out.l2"));
    ASSERT_TRUE(level.Open());
    ASSERT_EQ(SaveLevel(level.files, level.shape, m, level.progress, level.messages,
                        keptImage ? &image : nullptr, &output),
              LevelIoResult::Done);
    output.Close();
    // Has to be checked before the next save, which does change the level file.
    EXPECT_EQ(ReadBytes(level.files.levelPath), bytes);
    ASSERT_EQ(level.Save(copy), LevelIoResult::Done);
    EXPECT_EQ(ReadBytes(level.dir / "out.l2"), ReadBytes(level.files.levelPath));
    EXPECT_TRUE(level.messages.shown.empty());
  }
}

/// Cancelled from the first time progress is shown, as an Abort pressed on seeing it.
class StopOnFirstReport final : public platform::Progress {
 public:
  void Begin(std::string_view, int) override {}
  // Reports come after a block row group is finished, so the stop is not seen while the file is
  // being read, only after the following group.
  void SetPosition(int) override { stop_ = true; }
  void Step() override {}
  void SetText(platform::ProgressField, std::string_view) override {}
  bool CancelRequested() override { return stop_.load(); }

 private:
  // Atomic because LevelImage::Read asks for the stop from several threads.
  std::atomic<bool> stop_{false};
};

TEST(LoadLevel, StopEndsTheLoadWithBothFilesClosedAndNoMatrix) {
  Level level(16, PostLayout::Nine);
  LevelMatrix m;
  ASSERT_TRUE(level.Open());
  StopOnFirstReport progress;
  // The 16 block rows go in groups 0, 1 to 10 and 11 to 15. The report after row 0 sets the stop,
  // and it is seen once rows 1 to 10 are decoded; the partly filled matrix is then released.
  EXPECT_EQ(LoadLevel(level.files, level.shape, m, progress, level.messages), LevelIoResult::Stopped);
  EXPECT_TRUE(m.Empty());
  EXPECT_FALSE(level.files.level.IsOpen());
  EXPECT_FALSE(level.files.offsets.IsOpen());
}

TEST(SaveLevel, StopBetweenBlockRowsLeavesTheRowsWrittenSoFarAndTheRestUnchanged) {
  // No shared blocks here, so each block row has copies of its own.
  auto distinct = [](int x, int y) { return TerrainPost{1, static_cast<std::int16_t>(x + 1000 * (y / 16)), 0, 0, 0}; };
  Level level(16, PostLayout::Nine, distinct);
  LevelMatrix m;
  ASSERT_EQ(level.Load(m), LevelIoResult::Done);
  // The stored colour is 0, so 77 marks the block rows that were written.
  for (std::size_t i = 0; i < m.Count(); ++i) m.Colours()[i] = 77;
  ASSERT_TRUE(level.Open());
  StopOnFirstReport progress;
  // The stop still flushes the image in place. Rows 11 to 15 were not encoded into it, so they go
  // back as they were read.
  EXPECT_EQ(SaveLevel(level.files, level.shape, m, progress, level.messages), LevelIoResult::Stopped);
  EXPECT_FALSE(level.files.level.IsOpen());

  // The stop came with the report after block row 0 and was seen after the next group of
  // rows (1 to 10).
  terrain::LevelReader reader;
  ASSERT_TRUE(reader.Open(level.files.levelPath, platform::MapMode::ReadOnly));
  reader.SetLayout(PostLayout::Nine);
  for (int by = 0; by < 16; ++by) {
    TerrainPost post;
    ASSERT_TRUE(reader.ReadPost(3, 16 * by + 2, post));
    EXPECT_EQ(post.colour, by <= 10 ? 77 : 0) << "block row " << by;
  }
}

TEST(SaveLevel, AStopWhileTheLevelIsReadOrItsOutputWrittenLeavesTheLevelFile) {
  // The stop is asked as the level's bytes are read (one piece), after each of the three
  // groups of its 16 block rows, and as the output is written.
  const struct {
    // How many queries are answered with no before the stop. The level has at most 256 blocks of
    // 2304 bytes, well under one 16 MiB piece, so a full save asks 1 + 3 + 1 = 5 times: 4 stops it
    // at the output, 5 lets it finish.
    long long queries;
    LevelIoResult result;
  } cases[] = {{0, LevelIoResult::Stopped}, {4, LevelIoResult::Stopped}, {5, LevelIoResult::Done}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.queries);
    Level level(16, PostLayout::Nine);
    const auto before = ReadBytes(level.files.levelPath);
    LevelMatrix m;
    ASSERT_EQ(level.Load(m), LevelIoResult::Done);
    m.Elevations()[m.Index(5, 5)] = 111;
    TerrainFile output;
    ASSERT_TRUE(output.Create(level.dir / "out.l2"));
    ASSERT_TRUE(level.Open());
    testing_progress::CancelAfterProgress progress(c.queries);
    // No base image is given, so the save has to read the level and the first query falls in that
    // read.
    EXPECT_EQ(SaveLevel(level.files, level.shape, m, progress, level.messages, nullptr, &output), c.result);
    output.Close();
    EXPECT_EQ(ReadBytes(level.files.levelPath), before);
    // A stopped save leaves the output shorter than the level; a finished one has copied it to its
    // last byte.
    EXPECT_EQ(ReadBytes(level.dir / "out.l2").size() == before.size(), c.result == LevelIoResult::Done);
    EXPECT_TRUE(level.messages.shown.empty());
  }
}

TEST(LevelIo, ShortOrInconsistentFilesShowTheirBoxesAndFail) {
  struct Case {
    const char* name;
    std::function<void(Level&)> damage;
    bool save;
    std::vector<std::pair<std::string, std::string>> boxes;  // "O2" / "L2" after a text: its line names that file
  };
  auto cutOffsets = [](Level& l) {
    auto bytes = ReadBytes(l.files.offsetPath);
    // Drops the last of the 16 entries. The load fails before it reads any block; the save writes
    // positions 0 to 14 and fails at 15, whose offset is missing.
    bytes.resize(bytes.size() - 4);
    WriteBytes(l.files.offsetPath, bytes);
  };
  auto offsetPastEnd = [](Level& l) {
    auto bytes = ReadBytes(l.files.offsetPath);
    // Position 5 now starts where the file ends, so its copy cannot lie inside. The save stops
    // short of it, and as the entry itself could be read, the boxes blame the level file and not
    // the offset table.
    terrain::WriteU32LE(bytes.data() + 4 * 5, static_cast<std::uint32_t>(ReadBytes(l.files.levelPath).size()));
    WriteBytes(l.files.offsetPath, bytes);
  };
  std::vector<Case> cases = {
      {"offset table short (load)", cutOffsets, false, {{"O2 Read Error", "O2 end of file reached"}, {"O2 Read Error", "O2 error"}}},
      {"offset past the end (load)", offsetPastEnd, false, {{"Error", "L2 end of file reached"}, {"L2 Read Error", "L2 error"}}},
      {"offset table short (save)", cutOffsets, true, {{"O2 Read Error", "O2 end of file reached"}, {"L2 Read Error", "L2 error"}}},
      {"offset past the end (save)", offsetPastEnd, true, {{"Error", "L2 end of file reached"}, {"L2 Read Error", "L2 error"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Level level(4, PostLayout::Nine);
    LevelMatrix m;
    if (c.save) {
      // Loaded before the damage is done, since the damaged files would not load.
      ASSERT_EQ(level.Load(m), LevelIoResult::Done);
    }
    auto levelBefore = ReadBytes(level.files.levelPath);
    c.damage(level);
    LevelIoResult result = c.save ? level.Save(m) : level.Load(m);
    EXPECT_EQ(result, LevelIoResult::Failed);
    std::vector<std::pair<std::string, std::string>> shown, expected;
    for (const auto& box : level.messages.shown) shown.emplace_back(box.caption, box.text);
    // Each box keeps its own text and names the file it concerns on the line under it.
    for (const auto& [caption, text] : c.boxes)
      expected.emplace_back(caption, text + "\n" + (text.starts_with("O2") ? level.files.offsetPath : level.files.levelPath));
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(ReadBytes(level.files.levelPath).size(), levelBefore.size());  // never grown
    // Only a failed load empties the matrix; a failed save keeps it.
    if (!c.save) {
      EXPECT_TRUE(m.Empty());
    }
    EXPECT_TRUE(level.files.level.IsOpen());  // left for the job to close
  }
}

}  // namespace
}  // namespace elevtool
