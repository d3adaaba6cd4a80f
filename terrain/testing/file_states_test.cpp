#include "terrain/testing/file_states.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/testing/temp_dir.h"

namespace testing_support {
namespace {

namespace fs = std::filesystem;

// Files are named from the directory with '/' on every system, so a test names a level
// file one way in both builds; directories are no entries of their own.
TEST(FileStates, NamesEveryFileBelowTheDirectoryWithItsMd5) {
  TempDir temp;
  WriteBytes(temp / "theater.lst", {'K'});
  WriteBytes(temp / "terrain/texture/h.bin", {});
  fs::create_directories(temp.Path() / "empty");
  const FileStates files = FilesBelow(temp.Path().string());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("theater.lst").md5, Md5Of(temp / "theater.lst"));
  EXPECT_EQ(files.at("terrain/texture/h.bin").md5, "d41d8cd98f00b204e9800998ecf8427e");
}

// A run that only makes a file read-only, or changes one byte, or leaves a temporary,
// shows; so does one that removes a file.
TEST(FileStates, DifferencesNameWhatWentChangedOrCame) {
  TempDir temp;
  WriteBytes(temp / "a", {1});
  WriteBytes(temp / "b", {2});
  WriteBytes(temp / "c", {3});
  const FileStates before = FilesBelow(temp.Path().string());
  fs::remove(temp.Path() / "a");
  WriteBytes(temp / "b", {4});
  fs::permissions(temp.Path() / "c", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  WriteBytes(temp / "terrain/.tmp-1-theater.l0", {});
  const FileStates after = FilesBelow(temp.Path().string());
  EXPECT_EQ(Differences(before, after), " -a ~b ~c +terrain/.tmp-1-theater.l0");
  EXPECT_EQ(Differences(after, after), "");
  EXPECT_EQ(TemporariesBelow(temp.Path().string()).size(), 1u);
  fs::permissions(temp.Path() / "c", fs::perms::owner_write, fs::perm_options::add);
}

// A link is where it points, never followed, so a run that swaps a link for a copy shows.
TEST(FileStates, LinksAreWhereTheyPoint) {
  TempDir temp;
  WriteBytes(temp / "target", {1});
  std::error_code error;
  fs::create_symlink("target", temp.Path() / "link", error);
  if (error) GTEST_SKIP() << "no symbolic link here: " << error.message();
  const FileStates files = FilesBelow(temp.Path().string());
  EXPECT_EQ(files.at("link").link, "target");
  EXPECT_EQ(files.at("link").md5, "");
  EXPECT_NE(files.at("link"), files.at("target"));
}

}  // namespace
}  // namespace testing_support
