/*
 * Runs File and the free path functions against real files, each test in a TempDir of its own.
 * Results are also checked from outside, through ReadBytes or std::filesystem, so a File that
 * merely agrees with itself does not pass. Where errno is checked it is set to 0 beforehand, so an
 * old value cannot satisfy the check. The _WIN32 branches hold what the two systems do
 * differently, such as permission bits, links and devices.
 */
#include "platform/file.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/temp_dir.h"

namespace platform {

using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

std::string Text(const std::string& path) {
  const std::vector<std::uint8_t> bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(File, WritesAtOffsetsReadsBackAndReportsAShortReadAtTheEnd) {
  TempDir dir;
  const std::string path = dir / "file";
  File file;
  ASSERT_TRUE(file.CreateReadWrite(path, 0600));
  ASSERT_TRUE(file.Write("abcdef", 6));
  ASSERT_TRUE(file.WriteAt(2, "XY", 2));
  ASSERT_TRUE(file.Write("gh", 2));  // the positioned write left the file position at 6
  char buffer[16] = {};
  EXPECT_EQ(file.ReadAt(0, buffer, 8), 8u);
  EXPECT_EQ(std::string(buffer, 8), "abXYefgh");
  errno = 0;
  // Asks for 10 bytes with 4 left: the first read moves 4, the next gets 0, and that end of the
  // file is reported as EIO.
  EXPECT_EQ(file.ReadAt(4, buffer, 10), 4u);  // runs into the end of the file
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(std::string(buffer, 4), "efgh");
  EXPECT_EQ(file.ReadAt(8, buffer, 1), 0u);
  EXPECT_EQ(file.Size(), 8u);
  EXPECT_TRUE(file.Sync());
  EXPECT_TRUE(file.Close());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.Close()) << "closing twice is harmless";
  EXPECT_EQ(Text(path), "abXYefgh");
}

// A write for a sync goes in pieces: the bytes land as one WriteAt would put them, across
// the pieces' seams too, also once the cached pages went, and a write the file refuses
// fails as WriteAt does.
TEST(File, AWriteForASyncLeavesTheBytesOneWriteWould) {
  TempDir dir;
  // On POSIX the pieces are 32 MiB: 0 writes nothing, 5 fits in one piece, 32 MiB + 3 leaves a
  // second piece of 3 bytes, and 64 MiB + 1 a third of 1 byte.
  const std::size_t sizes[] = {0, 5, (32u << 20) + 3, (64u << 20) + 1};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    std::vector<std::uint8_t> bytes(size);
    // i * 7 alone repeats every 256 bytes; i / 65536 adds one from each 64 KiB block to the next,
    // so byte 0 is 0 and byte 65536 is 1.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 65536);
    const std::string path = dir / "file";
    File file;
    ASSERT_TRUE(file.CreateReadWrite(path, 0600));
    // Two bytes ahead put the write at offset 2, so a piece written without the offset would
    // overwrite them.
    ASSERT_TRUE(file.Write("ab", 2));
    ASSERT_TRUE(file.WriteAtForSync(2, bytes.data(), bytes.size()));
    // Synced before the drop, as pages not yet on disk stay in the cache.
    EXPECT_TRUE(file.Sync());
    file.DropCachedPages();  // the bytes are read from the disk then
    EXPECT_TRUE(file.Close());
    std::vector<std::uint8_t> expected{'a', 'b'};
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    EXPECT_TRUE(ReadBytes(path) == expected);
  }
  File readOnly;
  WriteBytes(dir / "read-only", {'1'});
  ASSERT_TRUE(readOnly.OpenRead(dir / "read-only"));
  errno = 0;
  EXPECT_FALSE(readOnly.WriteAtForSync(0, "x", 1));
  EXPECT_EQ(errno, EBADF);
}

TEST(File, SequentialReadsEndWithZero) {
  TempDir dir;
  WriteBytes(dir / "file", {'1', '2', '3', '4', '5'});
  File file;
  ASSERT_TRUE(file.OpenRead(dir / "file"));
  char buffer[3];
  // Five bytes come as 3, 2 and 0: the 0 is a value, so the end differs from a failed read, which
  // gives an empty optional.
  EXPECT_EQ(file.ReadSome(buffer, 3), 3u);
  EXPECT_EQ(file.ReadSome(buffer, 3), 2u);
  // Only two bytes are compared, as the third still holds the 3 of the first read.
  EXPECT_EQ(std::string(buffer, 2), "45");
  EXPECT_EQ(file.ReadSome(buffer, 3), 0u);
}

TEST(File, ReadToEndTakesTheRestOfALargeFileAndFailsOnADirectory) {
  TempDir dir;
  std::vector<std::uint8_t> content(200 * 1024 + 7);  // more than one chunk of the loop
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<std::uint8_t>(i * 7);
  WriteBytes(dir / "file", content);
  File file;
  ASSERT_TRUE(file.OpenRead(dir / "file"));
  std::uint8_t first[5];
  // Moves the file position to 5, which is where ReadToEnd has to go on from.
  ASSERT_EQ(file.ReadSome(first, sizeof first), 5u);
  std::vector<std::uint8_t> rest = {0xAA};  // appended to, not replaced
  ASSERT_TRUE(file.ReadToEnd(rest));
  // One byte kept, plus 204807 less the 5 already read: 204803.
  ASSERT_EQ(rest.size(), 1 + content.size() - 5);
  EXPECT_EQ(rest[0], 0xAA);
  EXPECT_TRUE(std::equal(rest.begin() + 1, rest.end(), content.begin() + 5));

  File folder;
  std::filesystem::create_directory(dir / "folder");
  // POSIX opens a directory for reading without complaint; the error comes with the first read.
  ASSERT_TRUE(folder.OpenRead(dir / "folder"));
  std::vector<std::uint8_t> none;
  errno = 0;
  EXPECT_FALSE(folder.ReadToEnd(none));
  EXPECT_EQ(errno, EISDIR);
}

TEST(File, FailuresKeepTheSystemsErrorNumber) {
  TempDir dir;
  WriteBytes(dir / "there", {'x'});
  std::filesystem::create_directory(dir / "folder");
#ifndef _WIN32
  ::symlink((dir / "there").c_str(), (dir / "link").c_str());
#endif
  struct Case {
    const char* what;
    bool (*open)(File&, const std::string&);
    std::string path;
    int error;
  };
  // Lambdas without captures convert to the plain function pointers Case holds.
  auto read = [](File& f, const std::string& p) { return f.OpenRead(p); };
  auto readWrite = [](File& f, const std::string& p) { return f.OpenReadWrite(p); };
  auto create = [](File& f, const std::string& p) { return f.Create(p, 0644); };
  auto createNew = [](File& f, const std::string& p) { return f.CreateNew(p, 0600); };
  // The createNew cases rest on O_EXCL on POSIX, which refuses a name that exists and does not
  // look through a link.
  const Case cases[] = {
      {"read a missing file", read, dir / "missing", ENOENT},
      {"write a directory", readWrite, dir / "folder", EISDIR},
      {"create over a directory", create, dir / "folder", EISDIR},
      {"create in a missing directory", create, dir / "missing/file", ENOENT},
      {"create anew over a file", createNew, dir / "there", EEXIST},
#ifndef _WIN32
      {"create anew through a link", createNew, dir / "link", EEXIST},
#endif
  };
  for (const Case& c : cases) {
    File file;
    errno = 0;
    EXPECT_FALSE(c.open(file, c.path)) << c.what;
    EXPECT_EQ(errno, c.error) << c.what;
    EXPECT_FALSE(file.IsOpen()) << c.what;
  }
  EXPECT_EQ(Text(dir / "there"), "x") << "refused creates leave the file alone";

#ifndef _WIN32
  // Windows has no device that is always full.
  File full;
  // /dev/full opens like a file but refuses writes with ENOSPC, so the failure comes from Write
  // and not from the open.
  ASSERT_TRUE(full.OpenReadWrite("/dev/full"));
  errno = 0;
  EXPECT_FALSE(full.Write("abc", 3));
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_NE(full.Status()->kind, FileKind::Plain);
#endif

  errno = 0;
  EXPECT_FALSE(RenameFile(dir / "missing", dir / "there"));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(RemoveFile(dir / "missing"));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(SyncDirectory(dir / "missing"));
  EXPECT_EQ(errno, ENOENT);
  errno = 0;
  EXPECT_FALSE(StatusOfPath(dir / "missing"));
  EXPECT_EQ(errno, ENOENT);
}

#ifndef _WIN32
// The umask and the permission bits beyond read-only are POSIX's alone.
TEST(File, CreateEmptiesAnOldFileAndTakesTheGivenBits) {
  TempDir dir;
  WriteBytes(dir / "old", {'o', 'l', 'd'});
  // The umask belongs to the whole process: it is fixed here for a known result and put back
  // below.
  const mode_t umask = ::umask(022);
  File file;
  ASSERT_TRUE(file.Create(dir / "old", 0600));
  EXPECT_EQ(file.Size(), 0u);
  ASSERT_TRUE(file.Create(dir / "new", 0666));
  EXPECT_EQ(file.Status()->permissions, 0644u) << "less the umask";
  ASSERT_TRUE(file.SetPermissions(0640));
  EXPECT_EQ(file.Status()->permissions, 0640u);
  ::umask(umask);
  ASSERT_TRUE(file.CreateNew(dir / "newer", 0600));
  EXPECT_EQ(file.Status()->kind, FileKind::Plain);
  EXPECT_EQ(StatusOfPath(dir / "newer")->permissions, 0600u);
}
#else
// Windows keeps of the bits only whether the owner may write: the read-only attribute.
TEST(File, CreateEmptiesAnOldFileAndTheOwnersWriteBitIsTheReadOnlyAttribute) {
  TempDir dir;
  WriteBytes(dir / "old", {'o', 'l', 'd'});
  File file;
  ASSERT_TRUE(file.Create(dir / "old", 0600));
  EXPECT_EQ(file.Size(), 0u);
  ASSERT_TRUE(file.Create(dir / "new", 0666));
  // The group and other write bits of 0666 are not kept; a writable file reads as 0644.
  EXPECT_EQ(file.Status()->permissions, 0644u);
  ASSERT_TRUE(file.SetPermissions(0444));
  EXPECT_EQ(file.Status()->permissions, 0444u);
  EXPECT_TRUE(file.Write("x", 1)) << "the open file stays writable";
  ASSERT_TRUE(file.Close());
  File again;
  ASSERT_TRUE(again.OpenRead(dir / "new"));
  ASSERT_TRUE(again.Close());
  std::filesystem::permissions(dir / "new", std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  ASSERT_TRUE(again.Create(dir / "newer", 0644));
  ASSERT_TRUE(again.Close());
  File readOnly;
  ASSERT_TRUE(readOnly.OpenReadWrite(dir / "newer"));
  // Set and cleared through one handle, so the path must show the later state.
  ASSERT_TRUE(readOnly.SetPermissions(0444));
  ASSERT_TRUE(readOnly.SetPermissions(0644));
  EXPECT_EQ(StatusOfPath(dir / "newer")->permissions, 0644u);
  EXPECT_TRUE(readOnly.SetOwner(0, 0)) << "owners are no numbers here: nothing to give";
}
#endif

// A name beyond ASCII reaches the system as the same characters: created, looked at,
// renamed and read back by it, and seen by that name from outside.
TEST(File, ANameBeyondAsciiIsTheSameNameOnDisk) {
  TempDir dir;
  // The literal is split before the e because a hex escape takes all the hex digits that follow,
  // and \x9fe would be one escape.
  const std::string name = "Gr\xc3\xbc\xc3\x9f" "e-\xe6\x97\xa5\xe6\x9c\xac-\xf0\x9f\x97\xba";  // "Grüße-日本-🗺"
  // Joined here: a std::filesystem::path made from a std::string takes it in the ANSI code
  // page on Windows, not as UTF-8.
  const std::string path = dir.Path().string() + "/" + name;
  File file;
  ASSERT_TRUE(file.Create(path, 0644));
  ASSERT_TRUE(file.Write("abc", 3));
  ASSERT_TRUE(file.Close());
  ASSERT_TRUE(StatusOfPath(path));
  EXPECT_EQ(StatusOfPath(path)->size, 3u);
  ASSERT_TRUE(RenameFile(path, path + ".lst"));
  // A char8_t path is taken as UTF-8 on both systems, so this look from outside does not depend on
  // the code page.
  const std::u8string utf8(reinterpret_cast<const char8_t*>(name.data()), name.size());
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / (utf8 + u8".lst")));
  EXPECT_FALSE(std::filesystem::exists(dir.Path() / utf8));
  File read;
  ASSERT_TRUE(read.OpenRead(path + ".lst"));
  char bytes[3] = {};
  EXPECT_EQ(read.ReadAt(0, bytes, 3), 3u);
  EXPECT_EQ(std::string(bytes, 3), "abc");
  ASSERT_TRUE(read.Close());
  EXPECT_TRUE(RemoveFile(path + ".lst"));
}

TEST(File, RenameReplacesTheFileUnderTheName) {
  TempDir dir;
  WriteBytes(dir / "target", {'o', 'l', 'd'});
  WriteBytes(dir / "temporary", {'n', 'e', 'w'});
  // Taken before the rename: device, inode, size and modification time belong to the file and not
  // to its name, so they must match afterwards.
  const FileStamp before = StatusOfPath(dir / "temporary")->stamp;
  ASSERT_TRUE(RenameFile(dir / "temporary", dir / "target"));
  EXPECT_TRUE(SyncDirectory(dir.Path().string()));
  EXPECT_FALSE(std::filesystem::exists(dir / "temporary"));
  EXPECT_EQ(Text(dir / "target"), "new");
  EXPECT_EQ(StatusOfPath(dir / "target")->stamp, before) << "the same file, now under the target's name";
  ASSERT_TRUE(RemoveFile(dir / "target"));
  EXPECT_FALSE(std::filesystem::exists(dir / "target"));
}

TEST(File, StatusTellsKindSizeAndWhichFile) {
  TempDir dir;
  // Both files get the same bytes, so their stamps must differ by something other than the size.
  WriteBytes(dir / "a", {1, 2, 3});
  WriteBytes(dir / "b", {1, 2, 3});
  File a;
  ASSERT_TRUE(a.OpenRead(dir / "a"));
  const std::optional<FileStatus> status = a.Status();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->kind, FileKind::Plain);
  EXPECT_EQ(status->size, 3u);
  EXPECT_EQ(status->stamp, StatusOfPath(dir / "a")->stamp);
  EXPECT_NE(status->stamp, StatusOfPath(dir / "b")->stamp);
  EXPECT_EQ(StatusOfPath(dir.Path().string())->kind, FileKind::Directory);

  File folder;
  ASSERT_TRUE(folder.OpenRead(dir.Path().string()));
  EXPECT_NE(folder.Status()->kind, FileKind::Plain);

  File moved(std::move(a));
  // The move leaves the source without a descriptor, a state that may still be queried.
  EXPECT_FALSE(a.IsOpen());
  EXPECT_EQ(moved.Size(), 3u);
  // Without an open file Status gives nothing and Write fails; on POSIX a Write of 0 bytes would
  // still succeed, as Loop then makes no call.
  File closed;
  EXPECT_FALSE(closed.Status());
  EXPECT_FALSE(closed.Write("x", 1));
}

}  // namespace platform
