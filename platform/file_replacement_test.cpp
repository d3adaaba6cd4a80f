#include "platform/file_replacement.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <filesystem>

#ifdef _WIN32
#include "platform/file.h"
#endif
#include "platform/testing/temp_dir.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

std::vector<std::uint8_t> Bytes(const char* text) { return {text, text + std::char_traits<char>::length(text)}; }

#ifndef _WIN32
int ModeOf(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return static_cast<int>(info.st_mode & 07777);
}
#endif

// Names in `dir` that look like temporaries of ours.
std::vector<std::string> Temporaries(const fs::path& dir) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with(".tmp-")) found.push_back(entry.path().filename().string());
  return found;
}

TEST(FileReplacements, CommitRenamesEveryFileInPlaceKeepingItsPermissionBits) {
  TempDir dir;
  const std::string level = dir / "theater.l1", palette = dir / "farTiles.pal";
  WriteBytes(level, Bytes("old level"));
#ifndef _WIN32
  ::chmod(level.c_str(), 0600);
#endif
  {
    FileReplacements set;
    const std::string levelTemp = set.Add(level);
    const std::string newTemp = set.Add(palette);  // a target that is not there yet
    EXPECT_EQ(fs::path(levelTemp).parent_path(), dir.Path());
    EXPECT_EQ(levelTemp.substr(levelTemp.size() - 2), "l1");  // its offset file is still found by name
    WriteBytes(levelTemp, Bytes("new level"));
    WriteBytes(newTemp, Bytes("palette"));
    EXPECT_EQ(ReadBytes(level), Bytes("old level"));  // nothing changes before the commit
    ASSERT_TRUE(set.Commit());
  }
  EXPECT_EQ(ReadBytes(level), Bytes("new level"));
  EXPECT_EQ(ReadBytes(palette), Bytes("palette"));
#ifndef _WIN32
  EXPECT_EQ(ModeOf(level), 0600);
#endif
  EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

TEST(FileReplacements, WhatIsNotCommittedIsRemovedAndTheTargetsStay) {
  TempDir dir;
  const std::string level = dir / "theater.l1";
  WriteBytes(level, Bytes("old level"));
  {
    FileReplacements set;
    WriteBytes(set.Add(level), Bytes("half a lev"));
    WriteBytes(set.Add(dir / "theater.l0"), Bytes("x"));
  }  // a cancel or a failure: the set goes uncommitted
  EXPECT_EQ(ReadBytes(level), Bytes("old level"));
  EXPECT_FALSE(fs::exists(dir / "theater.l0"));
  EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

#ifndef _WIN32
// Windows has no links a replacement follows: a target there is itself.
TEST(FileReplacements, ALinkStaysALinkAndItsFileGetsTheNewBytes) {
  TempDir dir;
  fs::create_directories(dir.Path() / "real");
  fs::create_directories(dir.Path() / "install");
  WriteBytes(dir / "real/theater.lst", Bytes("old"));
  ::chmod((dir / "real/theater.lst").c_str(), 0640);
  fs::create_symlink("../real/theater.lst", dir.Path() / "install/link.lst");
  fs::create_symlink("link.lst", dir.Path() / "install/theater.lst");  // a chain of two
  FileReplacements set;
  const std::string temporary = set.Add(dir / "install/theater.lst");
  EXPECT_EQ(fs::canonical(fs::path(temporary).parent_path()), fs::canonical(dir.Path() / "real"));
  WriteBytes(temporary, Bytes("new"));
  ASSERT_TRUE(set.Commit());
  EXPECT_TRUE(fs::is_symlink(dir.Path() / "install/theater.lst"));
  EXPECT_EQ(fs::read_symlink(dir.Path() / "install/theater.lst"), "link.lst");
  EXPECT_EQ(ReadBytes(dir / "real/theater.lst"), Bytes("new"));
  EXPECT_EQ(ModeOf(dir / "real/theater.lst"), 0640);
}

TEST(FileReplacements, ALinkThatLeadsNowhereIsRefused) {
  TempDir dir;
  fs::create_symlink("gone.lst", dir.Path() / "theater.lst");
  fs::create_symlink("loop.b", dir.Path() / "loop.a");
  fs::create_symlink("loop.a", dir.Path() / "loop.b");
  FileReplacements set;
  errno = 0;
  EXPECT_EQ(set.Add(dir / "theater.lst"), "");
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(set.Add(dir / "loop.a"), "");
  EXPECT_EQ(errno, ELOOP);
}

#endif

TEST(FileReplacements, OnlyAPlainFileIsReplaced) {
  TempDir dir;
  fs::create_directories(dir.Path() / "theater.l1");
#ifdef _WIN32
  const std::string device = "NUL";
#else
  const std::string device = dir / "theater.o1";
  fs::create_symlink("/dev/full", device);
#endif
  FileReplacements set;
  EXPECT_EQ(set.Add(dir / "theater.l1"), "");
  EXPECT_EQ(errno, EISDIR);
  EXPECT_EQ(set.Add(device), "");  // never a file renamed over the device
  EXPECT_EQ(errno, EINVAL);
  EXPECT_TRUE(set.Commit());
#ifndef _WIN32
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
#endif
}

#ifdef _WIN32
// MoveFileEx replaces a file that is there, as rename does: the bytes and the name are
// the new file's, nothing of the temporary is left, and a second set replaces it again.
TEST(FileReplacements, CommitReplacesAnExistingFileOnWindows) {
  TempDir dir;
  const std::string list = dir / "theater.lst";
  WriteBytes(list, Bytes("old list"));
  for (const char* bytes : {"new list", "newer"}) {
    FileReplacements set;
    const std::string temporary = set.Add(list);
    EXPECT_EQ(fs::path(temporary).filename().string(),
              ".tmp-" + std::to_string(::GetCurrentProcessId()) + "-theater.lst");
    WriteBytes(temporary, Bytes(bytes));
    ASSERT_TRUE(set.Commit()) << bytes;
    EXPECT_EQ(ReadBytes(list), Bytes(bytes));
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
  }
  // Backslashes as the simulator's paths have them: the temporary goes beside the target.
  std::string backslashed = list;
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  FileReplacements set;
  const std::string temporary = set.Add(backslashed);
  EXPECT_EQ(temporary.substr(0, temporary.rfind('\\')), backslashed.substr(0, backslashed.rfind('\\')));
}

// A target another handle holds open: Windows (and Wine) refuse MoveFileEx over it, and
// only NTFS from Windows 10 1809 on renames over it with POSIX semantics. Either the new
// file is in place, or the commit fails naming the target with EACCES and the old file
// and its name stay whole, the temporary gone with the set.
TEST(FileReplacements, ATargetHeldOpenIsReplacedOrLeftWhole) {
  TempDir dir;
  const std::string level = dir / "theater.l2";
  WriteBytes(level, Bytes("old level"));
  File held;
  ASSERT_TRUE(held.OpenRead(level));
  bool committed = false;
  {
    FileReplacements set;
    WriteBytes(set.Add(level), Bytes("new level"));
    errno = 0;
    committed = set.Commit();
    if (!committed) {
      EXPECT_EQ(errno, EACCES);
      EXPECT_EQ(set.FailedPath(), level);
    }
  }
  EXPECT_EQ(ReadBytes(level), Bytes(committed ? "new level" : "old level"));
  EXPECT_TRUE(Temporaries(dir.Path()).empty());
  char bytes[3] = {};
  EXPECT_EQ(held.ReadAt(0, bytes, 3), 3u) << "the open file is still the old one";
  EXPECT_EQ(std::string(bytes, 3), "old");
}

/// A child process: one that exits at once, or one kept suspended (alive) until the end.
struct ChildProcess {
  PROCESS_INFORMATION info = {};
  bool Start(bool suspended) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    wchar_t line[] = L"cmd.exe /c exit 0";
    return ::CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, suspended ? CREATE_SUSPENDED : 0, nullptr, nullptr,
                            &startup, &info) != 0;
  }
  ~ChildProcess() {
    if (info.hProcess == nullptr) return;
    ::TerminateProcess(info.hProcess, 0);
    ::CloseHandle(info.hThread);
    ::CloseHandle(info.hProcess);
  }
};
#endif

TEST(FileReplacements, OnlyTheTemporariesOfRunsThatAreGoneAreRemoved) {
  TempDir dir;
#ifdef _WIN32
  ChildProcess ended, running;
  ASSERT_TRUE(ended.Start(false));
  ASSERT_TRUE(running.Start(true));
  ASSERT_EQ(::WaitForSingleObject(ended.info.hProcess, 10000), WAIT_OBJECT_0);
  const unsigned long child = ended.info.dwProcessId;  // its process has exited
  const unsigned long other = running.info.dwProcessId;
#else
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ASSERT_GT(child, 0);
  ::waitpid(child, nullptr, 0);  // its pid now names no process
  const pid_t other = ::getppid();
#endif
  const std::string dead = ".tmp-" + std::to_string(child) + "-theater.l1";
  const std::string alive = ".tmp-" + std::to_string(other) + "-theater.l1";
  for (const std::string& name : {dead, alive, std::string(".tmp-x1-theater.l1"),
                                  ".tmp-" + std::to_string(child) + "-theater.l10"})
    WriteBytes(dir / name, Bytes("t"));
  RemoveStaleTemporaries(dir / "theater.l1");
  EXPECT_FALSE(fs::exists(dir / dead));
  EXPECT_TRUE(fs::exists(dir / alive));
  EXPECT_TRUE(fs::exists(dir / ".tmp-x1-theater.l1"));
  EXPECT_TRUE(fs::exists(dir / (".tmp-" + std::to_string(child) + "-theater.l10")));  // another file's
}

}  // namespace
}  // namespace platform
