/*
 * Exercises the reader on small levels written to a temporary directory. WriteLevel builds both
 * files from a list of entries and tags every stored post with its stored block and its index, so
 * a post that is read back shows which copy it came from. The tests cover address arithmetic in
 * both layouts, writes seen through shared blocks, failed opens with their messages, and table
 * entries that point past the end of the block file.
 */
#include "terrain/level_reader.h"

#include <gtest/gtest.h>

#include "platform/testing/failure_text.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"

namespace terrain {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {
// A post that tells where it came from: texture = stored block, elevation = post index.
TerrainPost Tagged(int stored, int index) {
  return TerrainPost{static_cast<std::uint32_t>(stored), static_cast<std::int16_t>(index), 9, 8, 7};
}

// Writes an N x N level whose entry b points to stored block entries[b]; stored blocks
// are tagged by their index.
void WriteLevel(const std::string& path, PostLayout layout, int storedBlocks,
                const std::vector<std::uint32_t>& entries) {
  std::vector<std::uint8_t> blocks(static_cast<size_t>(storedBlocks) * BlockBytes(layout));
  for (int s = 0; s < storedBlocks; ++s)
    for (int i = 0; i < kPostsPerBlock; ++i)
      EncodePost(Tagged(s, i), blocks.data() + s * BlockBytes(layout) + i * PostBytes(layout), layout);
  std::vector<std::uint8_t> offsets(entries.size() * 4);
  // Entries are given as stored block numbers and written as byte offsets: with nine-byte posts,
  // entry 1 becomes 2304.
  for (size_t b = 0; b < entries.size(); ++b)
    WriteU32LE(offsets.data() + 4 * b, static_cast<std::uint32_t>(entries[b] * BlockBytes(layout)));
  WriteBytes(path, blocks);
  // Swaps the "l" for an "o" without calling OffsetPathFor; like that function, it needs a
  // one-digit level number.
  WriteBytes(path.substr(0, path.size() - 2) + "o" + path.substr(path.size() - 1), offsets);
}
}  // namespace

TEST(LevelReader, AddressesPostsOfA64BlockLevel) {
  TempDir dir;
  std::string path = dir / "theater.l2";
  std::vector<std::uint32_t> entries(64 * 64);
  // Entry b names stored block 4095 - b, so a reader that took b itself as the stored position
  // would return the wrong tag.
  for (size_t b = 0; b < entries.size(); ++b) entries[b] = static_cast<std::uint32_t>(entries.size() - 1 - b);
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    WriteLevel(path, layout, 64 * 64, entries);  // offsets descending
    LevelReader reader;
    ASSERT_TRUE(reader.Open(path, platform::MapMode::ReadOnly));
    reader.SetLayout(layout);
    EXPECT_EQ(reader.BlocksPerSide(), 64);
    EXPECT_EQ(reader.PostsPerSide(), 1024);
    TerrainPost post;
    ASSERT_TRUE(reader.ReadPost(17, 33, post));
    // The expected texture is 3966, which still fits the two texture bytes of the seven-byte
    // layout.
    EXPECT_EQ(post, Tagged(4095 - 129, 17));  // block 2 x 64 + 1, post 16 x 1 + 1
    // No stored post carries this tag, so a failed read that wrote to its output would be noticed.
    TerrainPost untouched = Tagged(-1, -1);
    post = untouched;
    // Each pair leaves the range 0 to 1023 on one axis only, so both limits of both axes are
    // tested.
    for (auto [x, y] : {std::pair{1024, 0}, {-1, 5}, {0, 1024}, {3, -1}}) {
      EXPECT_FALSE(reader.ReadPost(x, y, post)) << x << "," << y;
      EXPECT_EQ(post, untouched);
    }
    EXPECT_FALSE(reader.WritePost(0, 0, post)) << "read-only reader";
    EXPECT_FALSE(reader.FirstBadBlock());
  }
}

TEST(LevelReader, WritesThroughSharedBlocksReachTheFile) {
  TempDir dir;
  std::string path = dir / "theater.l1";
  WriteLevel(path, PostLayout::Nine, 2, {1, 0, 1, 1});  // 2 x 2 blocks, three share block 1
  {
    LevelReader reader;
    ASSERT_TRUE(reader.Open(path, platform::MapMode::ReadWrite));
    reader.SetLayout(PostLayout::Nine);
    ASSERT_TRUE(reader.WritePost(3, 2, TerrainPost{77, 500, 1, 2, 3}));  // block 0 (stored 1)
    TerrainPost shared;
    // Post (19, 18) has the same place in its block as (3, 2) has in block 0: index 2 x 16 + 3 =
    // 35.
    ASSERT_TRUE(reader.ReadPost(16 + 3, 16 + 2, shared));  // block 3, same stored copy
    EXPECT_EQ(shared, (TerrainPost{77, 500, 1, 2, 3}));
    ASSERT_TRUE(reader.WritePost(3, 16 + 2, TerrainPost{88, 600, 4, 5, 6}));  // via block 2
    ASSERT_TRUE(reader.ReadPost(3, 2, shared));
    EXPECT_EQ(shared, (TerrainPost{88, 600, 4, 5, 6}));
    // Block 1 is the only one that uses stored copy 0, so neither write may show here.
    ASSERT_TRUE(reader.ReadPost(16 + 3, 2, shared));  // block 1 (stored 0) untouched
    EXPECT_EQ(shared, Tagged(0, 2 * 16 + 3));
  }
  LevelReader again;
  ASSERT_TRUE(again.Open(path, platform::MapMode::ReadOnly));
  again.SetLayout(PostLayout::Nine);
  TerrainPost post;
  ASSERT_TRUE(again.ReadPost(3, 2, post));
  EXPECT_EQ(post, (TerrainPost{88, 600, 4, 5, 6}));
  auto bytes = ReadBytes(path);
  // Writing changes posts in place, so the file keeps its two blocks of 256 nine-byte posts.
  EXPECT_EQ(bytes.size(), 2 * 2304u);
}

TEST(LevelReader, FailedOpensNameTheFileAndLeaveNoLevel) {
  TempDir dir;
  std::string path = dir / "theater.l2";
  WriteLevel(path, PostLayout::Seven, 1, {0});
  platform::RecordingMessages messages;
  LevelReader reader(&messages, "lodforge");
  ASSERT_TRUE(reader.Open(path, platform::MapMode::ReadOnly));

  std::filesystem::remove(dir / "theater.o2");
  // The level file still maps; it is the offset file that fails, so the message must name that
  // one.
  EXPECT_FALSE(reader.Open(path, platform::MapMode::ReadOnly));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].caption, "lodforge");
  EXPECT_EQ(messages.shown[0].text, "Can't open file\n" + testing_support::FailureText(ENOENT, testing_support::kFileNotFound) +
                                         "\n" + (dir / "theater.o2"));
  EXPECT_EQ(reader.BlocksPerSide(), 1) << "keeps the earlier size";
  TerrainPost post;
  // With the earlier size kept, (0, 0) passes the coordinate check; the read fails because the
  // offset file is no longer mapped.
  EXPECT_FALSE(reader.ReadPost(0, 0, post));

  WriteBytes(dir / "theater.l5", {});
  // This offset file has a valid size for one block, which leaves the empty level file as the
  // cause of the failure.
  WriteBytes(dir / "theater.o5", {0, 0, 0, 0});
  EXPECT_FALSE(reader.Open(dir / "theater.l5", platform::MapMode::ReadOnly)) << "empty level file";
  EXPECT_EQ(messages.shown.back().text, "Can't open file\nInvalid argument\n" + (dir / "theater.l5"));

  // Two entries cannot form a square table, so the open is refused although both files can be
  // mapped.
  WriteLevel(dir / "theater.l4", PostLayout::Seven, 1, {0, 0});  // 8-byte offset file
  EXPECT_FALSE(reader.Open(dir / "theater.l4", platform::MapMode::ReadOnly));
  EXPECT_NE(messages.shown.back().text.find(dir / "theater.o4"), std::string::npos);
}

TEST(LevelReader, EntriesOutsideThePostBlockFileAreMissingBlocks) {
  TempDir dir;
  std::string path = dir / "theater.l2";
  WriteLevel(path, PostLayout::Nine, 2, {0, 1, 2, 0});  // entry 2 points past the end
  LevelReader reader;
  ASSERT_TRUE(reader.Open(path, platform::MapMode::ReadWrite));
  reader.SetLayout(PostLayout::Nine);
  // Entry 2 is offset 4608, which equals the file size. Entry 1 passes, since 2304 + 2304 ends
  // exactly there.
  EXPECT_EQ(reader.FirstBadBlock(), 2);
  TerrainPost post;
  // Post (0, 16) lies in block 1 x 2 + 0 = 2, the one with the bad entry.
  EXPECT_FALSE(reader.ReadPost(0, 16, post));
  EXPECT_FALSE(reader.WritePost(0, 16, post));
  // Block 3 points to stored block 0, so a bad entry does not affect the blocks after it.
  EXPECT_TRUE(reader.ReadPost(16, 16, post));
}

}  // namespace terrain
