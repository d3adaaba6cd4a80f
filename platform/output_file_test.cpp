/*
 * Runs the same writes with and without the background thread: the file must hold the bytes in
 * order either way, and the failure of a full device must be known by the time Close returns.
 */
#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/testing/temp_dir.h"

namespace platform {

using testing_support::ReadBytes;
using testing_support::TempDir;

TEST(OutputFile, BackgroundWritesGiveTheSameFile) {
  TempDir dir;
  std::vector<std::uint8_t> expected;
  for (bool background : {false, true}) {
    OutputFile out(1000);
    out.SetBackground(background);
    ASSERT_TRUE(out.Create(dir / (background ? "background" : "plain")));
    std::vector<std::uint8_t> written;
    // The sizes straddle the 1000-byte buffer: 1 and 999 fill it exactly, 1001 and 5000 exceed it
    // and go out as one piece, and 0 adds nothing.
    for (std::size_t size : {1u, 999u, 1000u, 1001u, 5000u, 3u, 700u, 700u, 0u, 2500u}) {
      std::vector<std::uint8_t> chunk(size);
      // Values run on from chunk to chunk, wrapping at 256, which helps a misplaced chunk show.
      for (std::size_t i = 0; i < size; ++i) chunk[i] = static_cast<std::uint8_t>(written.size() + i);
      ASSERT_TRUE(out.Write(chunk.data(), chunk.size()));
      written.insert(written.end(), chunk.begin(), chunk.end());
    }
    ASSERT_TRUE(out.Close());
    EXPECT_EQ(ReadBytes(dir / (background ? "background" : "plain")), written);
    if (!background) expected = written;
  }
}

#ifndef _WIN32
// Windows has no device that is always full.
TEST(OutputFile, BackgroundWriteFailuresShowByClose) {
  for (bool background : {false, true}) {
    OutputFile out(4096);
    out.SetBackground(background);
    ASSERT_TRUE(out.Create("/dev/full"));
    // One chunk fits the 4096-byte buffer and two do not, so the second Write is the first to
    // flush.
    std::vector<std::uint8_t> chunk(3000, 1);
    bool ok = true;
    // The call stands before && so that writing goes on after a failure.
    for (int i = 0; i < 10; ++i) ok = out.Write(chunk.data(), chunk.size()) && ok;
    errno = 0;
    EXPECT_FALSE(out.Close() && ok) << background;
    // Close restores the error of the first failed write, even when a Write had already returned
    // false.
    EXPECT_EQ(errno, ENOSPC) << background;
    EXPECT_FALSE(out.Write(chunk.data(), 1));
  }
}
#endif

}  // namespace platform
