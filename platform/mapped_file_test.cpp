/*
 * Checks mapping against real files in a temporary directory: a byte stored through a writable
 * view must turn up in the file, and a path that cannot be mapped must give the expected errno and
 * leave nothing mapped.
 */
#include "platform/mapped_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/testing/temp_dir.h"

namespace platform {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

TEST(MappedFile, AWritableViewReachesTheFile) {
  TempDir dir;
  WriteBytes(dir / "file", {1, 2, 3, 4});
  {
    MappedFile file;
    ASSERT_TRUE(file.Map(dir / "file", MapMode::ReadWrite));
    EXPECT_EQ(file.Mode(), MapMode::ReadWrite);
    EXPECT_EQ(file.Size(), 4u);
    // Valid offsets in this four-byte file are 0 to 3, so 4 is the first that At refuses.
    EXPECT_EQ(file.At(4), nullptr);
    *file.At(1) = 9;
  }
  // The inner scope has ended, so the destructor has released the view before the file is read
  // back.
  EXPECT_EQ(ReadBytes(dir / "file"), (std::vector<std::uint8_t>{1, 9, 3, 4}));

  MappedFile file;
  ASSERT_TRUE(file.Map(dir / "file", MapMode::ReadOnly));
  EXPECT_EQ(file.Mode(), MapMode::ReadOnly);
  EXPECT_EQ(*file.At(3), 4);
  file.Unmap();
  EXPECT_FALSE(file.IsMapped());
  // Unmap resets the size to 0, which puts even offset 0 out of range.
  EXPECT_EQ(file.At(0), nullptr);
}

TEST(MappedFile, WhatCannotBeMappedSaysWhy) {
  TempDir dir;
  WriteBytes(dir / "empty", {});
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string path;
    int error;
  };
  const Case cases[] = {
      {dir / "missing", ENOENT},
      {dir / "empty", EINVAL},
      {dir / "folder", EISDIR},
#ifdef _WIN32
      {"NUL", EINVAL},
#else
      {"/dev/null", EINVAL},
#endif
  };
  for (const Case& c : cases) {
    MappedFile file;
    // Cleared for each case, so a code left by the one before cannot pass for this one's.
    errno = 0;
    EXPECT_FALSE(file.Map(c.path, MapMode::ReadOnly)) << c.path;
    EXPECT_EQ(errno, c.error) << c.path;
    EXPECT_FALSE(file.IsMapped()) << c.path;
  }
}

}  // namespace platform
