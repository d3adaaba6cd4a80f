/*
 * Creates a file through platform::File and looks it up through std::filesystem, so both must
 * agree on a non-ASCII name, then checks that library errors come out as errno values.
 */
#include "platform/fs_path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/testing/temp_dir.h"

namespace {

// A name outside every ANSI code page's ASCII part: on Windows a path made from the plain
// string would name some other file.
const std::string kName = "Th\xC3\xA9\xC3\xA2tre \xE6\x9C\xAC.map";

TEST(FsPath, AUtf8NameIsTheFileTheProgramsOpen) {
  testing_support::TempDir dir;
  const std::string path = platform::Utf8Path(dir.Path() / platform::FsPath(kName));
  platform::File file;
  ASSERT_TRUE(file.Create(path, 0644));
  ASSERT_TRUE(file.Write("four", 4));
  ASSERT_TRUE(file.Close());

  std::error_code error;
  EXPECT_TRUE(std::filesystem::exists(platform::FsPath(path), error)) << error.message();
  EXPECT_EQ(std::filesystem::file_size(platform::FsPath(path), error), 4u) << error.message();
  // The way back: the name as the directory holds it must convert to the same bytes as kName.
  bool listed = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    listed = listed || platform::Utf8Path(entry.path().filename()) == kName;
  EXPECT_TRUE(listed);
}

TEST(FsPath, ErrorsBecomeTheirErrnoValues) {
  testing_support::TempDir dir;
  std::error_code error;
  EXPECT_EQ(std::filesystem::file_size(platform::FsPath(dir / "missing"), error), static_cast<std::uintmax_t>(-1));
  // Stops here if no error was set, since ErrnoOf would then give EIO and hide the cause.
  ASSERT_TRUE(error);
  EXPECT_EQ(platform::ErrnoOf(error), ENOENT);
  EXPECT_EQ(platform::ErrnoOf(std::make_error_code(std::errc::is_a_directory)), EISDIR);
  // A default error_code has value 0, so ErrnoOf falls through to EIO.
  EXPECT_EQ(platform::ErrnoOf(std::error_code()), EIO);
}

}  // namespace
