/*
 * Writes small levels to a temporary directory and inspects the bytes of both resulting files.
 * FilledBlock makes blocks that differ by texture or starting elevation, and Offsets decodes the
 * offset file so that sharing shows as repeated entries. The tests cover sharing in both layouts,
 * reuse of one writer for several files, agreement between plain and pre-encoded input, and
 * failures on open, on write and on close. The failure tests that need a full device or a file
 * size limit are built only outside Windows.
 */
#include "terrain/level_writer.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "platform/testing/temp_dir.h"
#include "terrain/byte_order.h"

namespace terrain {

using testing_support::ReadBytes;
using testing_support::TempDir;

namespace {
// Elevation rises by one per post, from `elevation` to `elevation` + 255, so posts stored in the
// wrong order would change the bytes.
BlockImage FilledBlock(std::uint32_t texture, std::int16_t elevation) {
  BlockImage image{};
  for (int i = 0; i < kPostsPerBlock; ++i)
    SetPost(image, i, TerrainPost{texture, static_cast<std::int16_t>(elevation + i), 1, 2, 3});
  return image;
}
std::vector<std::uint32_t> Offsets(const std::string& path) {
  auto bytes = ReadBytes(path);
  std::vector<std::uint32_t> offsets;
  // The bound i + 4 keeps the read inside the buffer; a tail shorter than four bytes is ignored.
  for (size_t i = 0; i + 4 <= bytes.size(); i += 4) offsets.push_back(ReadU32LE(bytes.data() + i));
  return offsets;
}
}  // namespace

TEST(LevelWriter, SharesRepeatedBlocksInBothLayouts) {
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    TempDir dir;
    std::string path = dir / "theater.l3";
    LevelWriter writer;
    ASSERT_TRUE(writer.Open(path));
    BlockImage p = FilledBlock(1, 10), q = FilledBlock(2, 20), r = FilledBlock(3, 30);
    for (const BlockImage* block : {&p, &q, &p, &r}) ASSERT_TRUE(writer.PutBlock(*block, layout));
    ASSERT_TRUE(writer.Close());
    std::uint32_t s = static_cast<std::uint32_t>(BlockBytes(layout));
    // The third block repeats p and points back to 0, so r is the third stored copy and starts at
    // 2 * s: 3584 with seven-byte posts, 4608 with nine.
    EXPECT_EQ(Offsets(dir / "theater.o3"), (std::vector<std::uint32_t>{0, s, 0, 2 * s}));
    auto blocks = ReadBytes(path);
    ASSERT_EQ(blocks.size(), 3 * s);
    std::vector<std::uint8_t> expected(s);
    EncodeBlock(q, layout, expected.data());
    // The second stored copy must be q in its encoded form, right after p.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), blocks.begin() + s));
  }
}

TEST(LevelWriter, AllIdenticalBlocksStoreOneCopy) {
  TempDir dir;
  LevelWriter writer;
  ASSERT_TRUE(writer.Open(dir / "theater.l4"));
  BlockImage sea = FilledBlock(7, 0);
  for (int i = 0; i < 64; ++i) ASSERT_TRUE(writer.PutBlock(sea, PostLayout::Seven));
  ASSERT_TRUE(writer.Close());
  // One copy is 256 posts of 7 bytes, yet the offset file still has an entry for each of the 64
  // blocks.
  EXPECT_EQ(ReadBytes(dir / "theater.l4").size(), 1792u);
  EXPECT_EQ(Offsets(dir / "theater.o4"), std::vector<std::uint32_t>(64, 0));
}

TEST(LevelWriter, AReopenedWriterSharesNoBlockWithTheFileBefore) {
  TempDir dir;
  LevelWriter writer;
  BlockImage p = FilledBlock(1, 10), q = FilledBlock(2, 20);
  ASSERT_TRUE(writer.Open(dir / "theater.l3"));
  for (const BlockImage* block : {&p, &q}) ASSERT_TRUE(writer.PutBlock(*block, PostLayout::Seven));
  ASSERT_TRUE(writer.Close());
  ASSERT_TRUE(writer.Open(dir / "theater.l4"));
  // In the first file q was stored at 1792. If the digest table outlived Open, this entry would be
  // 1792 and the new block file would stay empty.
  ASSERT_TRUE(writer.PutBlock(q, PostLayout::Seven));
  ASSERT_TRUE(writer.Close());
  EXPECT_EQ(Offsets(dir / "theater.o4"), std::vector<std::uint32_t>{0});
  EXPECT_EQ(ReadBytes(dir / "theater.l4").size(), BlockBytes(PostLayout::Seven));
}

TEST(LevelWriter, DigestCoversTheFullTextureIdEvenInSevenByteLayout) {
  TempDir dir;
  LevelWriter writer;
  ASSERT_TRUE(writer.Open(dir / "theater.l1"));
  // The two textures differ only above the low 16 bits, which the seven-byte post does not hold.
  // Their stored bytes are equal, but the digest is taken from the full image, so two copies are
  // written.
  ASSERT_TRUE(writer.PutBlock(FilledBlock(0x00000005, 0), PostLayout::Seven));
  ASSERT_TRUE(writer.PutBlock(FilledBlock(0x00010005, 0), PostLayout::Seven));
  ASSERT_TRUE(writer.Close());
  auto blocks = ReadBytes(dir / "theater.l1");
  ASSERT_EQ(blocks.size(), 2 * 1792u);
  EXPECT_TRUE(std::equal(blocks.begin(), blocks.begin() + 1792, blocks.begin() + 1792));
  EXPECT_EQ(Offsets(dir / "theater.o1"), (std::vector<std::uint32_t>{0, 1792}));
  // The 7-byte post: 01 02 34 12 05 06 07.
  LevelWriter one;
  BlockImage image{};
  // Texture and elevation are stored low byte first, so 0x0201 becomes 01 02 and 0x1234 becomes 34
  // 12.
  SetPost(image, 0, TerrainPost{0x0201, 0x1234, 5, 6, 7});
  ASSERT_TRUE(one.Open(dir / "theater.l5"));
  ASSERT_TRUE(one.PutBlock(image, PostLayout::Seven));
  ASSERT_TRUE(one.Close());
  auto bytes = ReadBytes(dir / "theater.l5");
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 7),
            (std::vector<std::uint8_t>{0x01, 0x02, 0x34, 0x12, 0x05, 0x06, 0x07}));
}

TEST(LevelWriter, OpenFailsWhenEitherFileCannotBeCreated) {
  TempDir dir;
  LevelWriter writer;
  EXPECT_FALSE(writer.Open(dir / "missing/theater.l1"));
  std::filesystem::create_directory(dir.Path() / "theater.o1");  // offset path is a directory
  EXPECT_FALSE(writer.Open(dir / "theater.l1"));
  EXPECT_EQ(writer.FailedPath(), dir / "theater.o1");
  // The failed Open closed the block file again, so the block is refused before anything is
  // written.
  EXPECT_FALSE(writer.PutBlock(FilledBlock(1, 1), PostLayout::Nine));
  EXPECT_FALSE(writer.Open(dir / "missing/theater.l1"));
  // The name recorded by the previous Open must be gone, since Fail keeps an earlier one if it
  // finds it.
  EXPECT_EQ(writer.FailedPath(), dir / "missing/theater.l1");
}

#ifndef _WIN32
// Linux only: Windows (under Wine) has no symbolic links, nor a /dev/full to lead one to.

// Either file can run full, in a PutBlock (its buffer is written) or in Close; the writer
// names the one that did, with its errno.
TEST(LevelWriter, AFailedWriteNamesItsFile) {
  // The sizes decide where the error shows. Ten entries are 40 bytes and wait in the 64 KiB offset
  // buffer until Close, while 20000 entries are 80000 bytes and overflow it during a PutBlock.
  // Likewise 3 distinct blocks are 6912 bytes and 200 are 460800.
  const struct {
    const char* full;
    bool distinct;  // every block new (post-block file grows) or all the same (offsets grow)
    int blocks;
    bool failsInPut;
  } cases[] = {
      {"theater.l1", true, 3, false},
      {"theater.l1", true, 200, true},
      {"theater.o1", false, 10, false},
      {"theater.o1", false, 20000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.full) + " " + std::to_string(c.blocks));
    TempDir dir;
    // /dev/full can be opened but refuses writes with ENOSPC, so Open succeeds and the failure
    // comes only when a buffer is written out.
    std::filesystem::create_symlink("/dev/full", dir.Path() / c.full);
    LevelWriter writer;
    ASSERT_TRUE(writer.Open(dir / "theater.l1"));
    bool put = true;
    for (int i = 0; i < c.blocks && put; ++i) {
      // Cleared before each call, so the ENOSPC checked below must have been set by the call that
      // failed.
      errno = 0;
      put = writer.PutBlock(FilledBlock(c.distinct ? static_cast<std::uint32_t>(i) : 0, 0), PostLayout::Nine);
    }
    EXPECT_EQ(!put, c.failsInPut);
    if (!put) {
      EXPECT_EQ(errno, ENOSPC);
      EXPECT_EQ(writer.FailedPath(), dir / c.full);
    }
    errno = 0;
    EXPECT_FALSE(writer.Close());  // after a failed PutBlock too
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(writer.FailedPath(), dir / c.full);
  }
}
#endif  // _WIN32

TEST(LevelWriter, PreEncodedBlocksGiveTheSameFiles) {
  for (PostLayout layout : {PostLayout::Seven, PostLayout::Nine}) {
    TempDir dir;
    LevelWriter plain, encoded;
    ASSERT_TRUE(plain.Open(dir / "theater.l1"));
    ASSERT_TRUE(encoded.Open(dir / "theater.l2"));
    // The repeated 1 tests sharing. 0x10001 has the same low 16 bits as 1, so in the seven-byte
    // layout its stored bytes match, yet both writers must keep it as a separate copy.
    for (std::uint32_t texture : {1u, 2u, 1u, 0x10001u}) {
      BlockImage image = FilledBlock(texture, 5);
      std::uint8_t stored[kBlockImageBytes];
      EncodeBlock(image, layout, stored);
      ASSERT_TRUE(plain.PutBlock(image, layout));
      // The digest comes from the image, not from the encoded bytes, which may have lost the upper
      // half of the texture.
      ASSERT_TRUE(encoded.PutEncodedBlock(stored, DigestBlock(image), layout));
    }
    ASSERT_TRUE(plain.Close());
    ASSERT_TRUE(encoded.Close());
    EXPECT_EQ(ReadBytes(dir / "theater.l1"), ReadBytes(dir / "theater.l2"));
    EXPECT_EQ(ReadBytes(dir / "theater.o1"), ReadBytes(dir / "theater.o2"));
  }
}

#ifndef _WIN32
// Windows has no file-size limit (ulimit -f) to make the writes run short.

// Runs in a child: a 64 KiB file size limit makes the level's writes run short; the
// failure must show in a PutBlock and again in Close. Exit 0 when both report it.
[[noreturn]] void WriteBeyondSizeLimit(const std::string& path) {
  // By default this signal ends the process; when it is ignored, the write returns an error that
  // the writer can report.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{65536, 65536};
  setrlimit(RLIMIT_FSIZE, &limit);
  LevelWriter writer;
  if (!writer.Open(path)) std::_Exit(3);
  bool failed = false;
  // The limit leaves room for 28 blocks of 2304 bytes, 64512 in all, so 200 distinct blocks go far
  // beyond it.
  for (int i = 0; i < 200 && !failed; ++i)
    failed = !writer.PutBlock(FilledBlock(static_cast<std::uint32_t>(i), 0), PostLayout::Nine);
  bool closed = writer.Close();
  // Exit code 1 means a failure went unreported, and 3 that Open failed. _Exit ends the child
  // without running destructors.
  std::_Exit(failed && !closed ? 0 : 1);
}

TEST(LevelWriterDeathTest, ShortWriteAtTheFileSizeLimitFails) {
  TempDir dir;
  // EXPECT_EXIT runs the call in a child process, so the size limit and the ignored signal do not
  // reach the other tests.
  EXPECT_EXIT(WriteBeyondSizeLimit(dir / "theater.l0"), testing::ExitedWithCode(0), "");
}
#endif

}  // namespace terrain
