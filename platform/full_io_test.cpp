/*
 * Checks on real descriptors that full reads and writes work at given offsets without moving the
 * file position, and that a short read or a failed write leaves its reason in errno.
 */
#include "platform/full_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/testing/temp_dir.h"

namespace platform {

TEST(FullIo, WritesAtOffsetsReadsBackAndReportsTheEnd) {
  testing_support::TempDir dir;
  const std::string path = dir / "file";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(WriteFull(fd, "abcdef", 6));
  ASSERT_TRUE(WriteFullAt(fd, "XY", 2, 2));
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 6);  // the positioned write left the position alone
  char buffer[16] = {};
  EXPECT_EQ(ReadFullAt(fd, buffer, 6, 0), 6u);
  EXPECT_EQ(std::string(buffer, 6), "abXYef");
  // Cleared first, so the EIO below can only come from this read: offset 4 of a 6-byte file leaves
  // 2 of the 10 bytes asked for.
  errno = 0;
  EXPECT_EQ(ReadFullAt(fd, buffer, 10, 4), 2u);  // runs into the end of the file
  EXPECT_EQ(errno, EIO);
  ::close(fd);
}

TEST(FullIo, AFullDeviceFailsTheWriteWithItsReason) {
  int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  errno = 0;
  EXPECT_FALSE(WriteFull(fd, "abc", 3));
  EXPECT_EQ(errno, ENOSPC);
  ::close(fd);
}

}  // namespace platform
