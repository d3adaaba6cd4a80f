/*
 * Checks that a cancelled LevelImage::Read fails and keeps no memory, while an uncancelled one
 * returns the file's bytes.
 */
#include "elevtool/level_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "elevtool/testing/cancel_after_progress.h"
#include "platform/testing/temp_dir.h"

namespace elevtool {
namespace {

using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(LevelImage, AStopAskedBetweenPiecesEndsTheRead) {
  // Three pieces of 16 MiB, read by as many threads as there are.
  TempDir dir;
  std::vector<std::uint8_t> bytes(40u << 20);
  // One mark per 4096 bytes, counting up and wrapping after 256 of them, which shows a piece read
  // to the wrong place within such a run.
  for (std::size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<std::uint8_t>(i >> 12);
  WriteBytes(dir / "theater.l2", bytes);
  TerrainFile file;
  ASSERT_TRUE(file.Open(dir / "theater.l2"));
  for (bool stop : {false, true}) {
    SCOPED_TRACE(stop);
    // With 0 the first query already asks for the stop; the default never does here.
    testing_progress::CancelAfterProgress progress = stop ? testing_progress::CancelAfterProgress(0)
                                                          : testing_progress::CancelAfterProgress();
    LevelImage image;
    EXPECT_EQ(image.Read(file, bytes.size(), &progress), !stop);
    EXPECT_GE(progress.Queries(), 1);
    if (stop) {
      // A stopped read releases its memory, so no half-filled image is left.
      EXPECT_EQ(image.Data(), nullptr);
    } else {
      ASSERT_NE(image.Data(), nullptr);
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), image.Data()));
    }
  }
}

}  // namespace
}  // namespace elevtool
