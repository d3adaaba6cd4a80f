/*
 * Runs the list edits against real files in a temporary directory and compares the resulting
 * bytes. The fixture supplies the directory, a disk-backed ListFiles and a message recorder; tests
 * write theater.lst, call ProcessTheaterList, CleanTheaterList or both, then check the list, the
 * boxes and that no theater.tmp is left. FaultyFiles wraps the disk version to make a chosen
 * operation fail. The tests on links and permission bits are built on systems other than Windows.
 */
#include "listupdate/list_editing.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/path_text.h"
#include "platform/testing/failure_text.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"

namespace listupdate {
namespace {

using testing_support::TempDir;

// Binary mode keeps CR and LF as they are, which the comparisons depend on. A file that cannot be
// opened reads as an empty string, so absence is checked with Exists.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the bytes
// are there for the next call. Old content is dropped, which lets table rows reuse one file.
void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Looks at the name itself without following a link, so a dangling link counts as present. A
// leftover theater.tmp that is a link is therefore noticed too.
bool Exists(const std::string& path) { return std::filesystem::symlink_status(path).type() != std::filesystem::file_type::not_found; }

// Each test gets a new directory and an empty recorder. Within one test `messages` keeps growing,
// so loops that count boxes per row use a recorder of their own.
class ListEditing : public ::testing::Test {
 protected:
  // Fills the fields as the parse and the path lookup would have left them. The edits read the
  // sign, the theater line and the installation path; the edition plays no part in them.
  UpdaterState State(const char* sign, const char* line) {
    UpdaterState state;
    state.edition = "TS";
    state.action_sign = sign;
    state.theater_line = line;
    state.install_path = dir.Path().string();
    return state;
  }
  std::string List() const { return dir / "theater.lst"; }
  std::string Temp() const { return dir / "theater.tmp"; }

  TempDir dir;
  DiskListFiles disk;
  platform::RecordingMessages messages;
};

// The rows also fix what ends a line: CR LF or a lone CR does, a lone LF does not. "KOREA\rIsle"
// is thus two lines, while "Korea\nx" stays one and its "x" is not dropped as a short line.
TEST_F(ListEditing, AddRemoveAndCleanOnRealFiles) {
  const struct {
    const char* name;
    std::string_view before;
    const char* sign;
    const char* line;
    // An edit that writes leaves "\r\r\n" at the end, which the clean step drops as short. In the
    // row whose line is already present nothing is written, so "ab" is still there at this point.
    std::string_view afterProcess;  // theater.lst between the two steps
    std::string_view afterClean;
  } cases[] = {
      {"add appends the line and a carriage-return line", "Korea\r\n", "+", "Balkans",
       "Korea\r\nBalkans\r\n\r\r\n", "Korea\r\nBalkans\r\n"},
      {"add to an empty list", "", "+", "Isle", "Isle\r\n\r\r\n", "Isle\r\n"},
      {"add after a last line without line end", "Korea\r\nBalkans", "+", "Isle",
       "Korea\r\nBalkans\r\nIsle\r\n\r\r\n", "Korea\r\nBalkans\r\nIsle\r\n"},
      {"add of a line present in another case adds nothing, still cleans",
       "Korea\r\nab\r\nBalkans\r\n", "+", "KOREA", "Korea\r\nab\r\nBalkans\r\n", "Korea\r\nBalkans\r\n"},
      {"a trailing blank keeps a list line from matching", "Korea \r\n", "+", "Korea",
       "Korea \r\nKorea\r\n\r\r\n", "Korea \r\nKorea\r\n"},
      {"a two-character line is added and cleaned away at once", "Korea\r\n", "+", "ab",
       "Korea\r\nab\r\n\r\r\n", "Korea\r\n"},
      {"remove takes every matching line", "Korea\r\nBalkans\r\nkorea\r\nKOREA\rIsle\r\n", "-", "Korea",
       "Balkans\r\nIsle\r\n\r\r\n", "Balkans\r\nIsle\r\n"},
      {"remove keeps a line with a trailing blank", "Korea \r\nKorea\r\n", "-", "Korea",
       "Korea \r\n\r\r\n", "Korea \r\n"},
      {"remove from a list of short lines leaves zero bytes", "a\r\n\r\nbb\r", "-", "Korea", "\r\r\n", ""},
      {"a run that removes nothing only drops short lines and makes line ends CR LF",
       "Korea\nx\rBalkans\r\n\r\nab", "-", "Missing", "Korea\nx\r\nBalkans\r\n\r\r\n",
       "Korea\nx\r\nBalkans\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(List(), c.before);
    UpdaterState state = State(c.sign, c.line);
    // The clean step works on what this step wrote, so a failure here must end the test.
    ASSERT_TRUE(ProcessTheaterList(state, disk, messages));
    EXPECT_EQ(ReadFile(List()), c.afterProcess);
    ASSERT_TRUE(CleanTheaterList(state, disk, messages));
    EXPECT_EQ(ReadFile(List()), c.afterClean);
    // The temporary takes the list's name by rename, so after a successful run nothing may remain
    // under its own name.
    EXPECT_FALSE(Exists(Temp()));
  }
  EXPECT_TRUE(messages.shown.empty());
}

// Makes one operation fail; a failed write leaves half a temporary file behind it first.
class FaultyFiles final : public ListFiles {
 public:
  enum class Fault { Read, Write, Replace };
  explicit FaultyFiles(Fault fault) : fault_(fault) {}
  FileResult ResolveLinks(const std::string& path, std::string& target) override {
    return disk_.ResolveLinks(path, target);
  }
  FileResult ReadWhole(const std::string& path, std::size_t maxBytes, std::string& bytes) override {
    // Fails before `bytes` is touched, as a file without read permission would.
    if (fault_ == Fault::Read) return FileResult{EACCES};
    return disk_.ReadWhole(path, maxBytes, bytes);
  }
  FileResult WriteSynced(const std::string& path, std::string_view bytes, const std::string& model) override {
    if (fault_ != Fault::Write) return disk_.WriteSynced(path, bytes, model);
    // Half of the bytes reach the disk before the error is returned, so the caller has a real
    // partial file to remove. The result of this inner write does not matter, since ENOSPC is
    // reported in any case.
    disk_.WriteSynced(path, bytes.substr(0, bytes.size() / 2), model);
    return FileResult{ENOSPC};
  }
  FileResult ReplaceWith(const std::string& from, const std::string& to) override {
    // No rename happens, so the complete temporary is still on disk and the caller has to remove
    // it.
    if (fault_ == Fault::Replace) return FileResult{EIO};
    return disk_.ReplaceWith(from, to);
  }
  // Never faulty: the tests look for theater.tmp afterwards, so the clean-up has to act on the
  // real file.
  void Remove(const std::string& path) override { disk_.Remove(path); }

 private:
  Fault fault_;
  DiskListFiles disk_;
};

TEST_F(ListEditing, AFailureLeavesTheOldListInPlace) {
  using Fault = FaultyFiles::Fault;
  // Holds a short line and lacks a final line end, so any rewrite would show. Even removing
  // "Isle", which matches nothing here, would drop "ab" and change the bytes.
  const std::string_view old = "Korea\r\nab\r\nBalkans";
  const struct {
    Fault fault;
    const char* sign;
    bool clean;  // the failing step: CleanTheaterList, else ProcessTheaterList
    // Read and replace failures name theater.lst, write failures name theater.tmp: the box gives
    // the path the failing operation was about.
    std::string text;
  } cases[] = {
      {Fault::Read, "+", false, "The theater list " + List() + " cannot be read: Permission denied"},
      {Fault::Write, "+", false, "The new theater list " + Temp() + " cannot be written: No space left on device"},
      {Fault::Replace, "+", false, "The theater list " + List() + " cannot be replaced: Input/output error"},
      {Fault::Write, "-", false, "The new theater list " + Temp() + " cannot be written: No space left on device"},
      {Fault::Replace, "-", false, "The theater list " + List() + " cannot be replaced: Input/output error"},
      {Fault::Write, "+", true, "The new theater list " + Temp() + " cannot be written: No space left on device"},
      {Fault::Replace, "-", true, "The theater list " + List() + " cannot be replaced: Input/output error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + (c.clean ? " (clean)" : " (process)"));
    WriteFile(List(), old);
    // Made anew for each row, with the list written directly to disk above, so the fault affects
    // the edit and not the setup.
    FaultyFiles files(c.fault);
    platform::RecordingMessages boxes;
    UpdaterState state = State(c.sign, "Isle");
    bool ok = c.clean ? CleanTheaterList(state, files, boxes) : ProcessTheaterList(state, files, boxes);
    EXPECT_FALSE(ok);
    // Byte for byte the old list: until the rename succeeds, all writing goes to the temporary.
    EXPECT_EQ(ReadFile(List()), old);
    EXPECT_FALSE(Exists(Temp()));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, "Error");
    EXPECT_EQ(boxes.shown[0].text, c.text);
    EXPECT_EQ(boxes.shown[0].icon, platform::MessageIcon::Error);
  }
}

// A directory by the temporary file's name is not ours to remove: the edit fails with the
// system's reason and leaves both the list and the directory as they were.
TEST_F(ListEditing, ATemporaryNameTakenByADirectoryFailsTheEdit) {
  WriteFile(List(), "Korea\r\n");
  std::filesystem::create_directory(Temp());
  // After the failed write the edit still calls Remove on this name, so Remove itself has to leave
  // a directory alone. The file inside shows that the content survived.
  WriteFile(Temp() + "/kept", "x");
  EXPECT_FALSE(ProcessTheaterList(State("+", "Isle"), disk, messages));
  EXPECT_FALSE(CleanTheaterList(State("+", "Isle"), disk, messages));
  EXPECT_EQ(ReadFile(List()), "Korea\r\n");
  EXPECT_EQ(ReadFile(Temp() + "/kept"), "x");
  // One box from each call. Both calls are made here although the first fails, to show that each
  // reports the directory by itself.
  ASSERT_EQ(messages.shown.size(), 2u);
  // Windows refuses to open a folder as a file as access denied.
  const std::string reason = testing_support::kWindows
                                 ? testing_support::FailureText(EACCES, testing_support::kAccessDenied)
                                 : "Is a directory";
  for (const auto& box : messages.shown)
    EXPECT_EQ(box.text, "The new theater list " + Temp() + " cannot be written: " + reason);
}

// Covers two unreadable lists: a missing one for the add, then a directory under the list's name
// for the clean. A missing plain file is reported as a read failure, not as a broken link.
TEST_F(ListEditing, ListThatCannotBeReadChangesNothing) {
  UpdaterState state = State("+", "Isle");
  EXPECT_FALSE(ProcessTheaterList(state, disk, messages));
  EXPECT_FALSE(Exists(List()));  // not created by the add
  EXPECT_FALSE(Exists(Temp()));

  std::filesystem::create_directory(List());
  EXPECT_FALSE(CleanTheaterList(state, disk, messages));

  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0].text, "The theater list " + List() + " cannot be read: " +
                                         testing_support::FailureText(ENOENT, testing_support::kFileNotFound));
  EXPECT_EQ(messages.shown[1].text, "The theater list " + List() + " cannot be read: Is a directory");
}

TEST_F(ListEditing, OversizedListIsRefused) {
  WriteFile(List(), "Korea\r\n");
  // Lengthens the file to 67108865 bytes, one over the limit, without the test having to build
  // that much data in memory.
  ASSERT_EQ(::truncate(List().c_str(), static_cast<off_t>(kMaxListBytes + 1)), 0);
  EXPECT_FALSE(CleanTheaterList(State("-", "Korea"), disk, messages));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "The theater list " + List() + " is larger than 67108864 bytes");
  // The size is unchanged, so the refusal neither cut nor rewrote the list. Cleaning would have
  // dropped the long run of zero bytes or copied it, and must not get that far.
  EXPECT_EQ(std::filesystem::file_size(List()), kMaxListBytes + 1);
}

#ifndef _WIN32
// These need symbolic links and permission bits beyond the read-only attribute, which
// Windows (under Wine) does not have.
TEST_F(ListEditing, NewListIsCreatedAnewWithTheOldAttributes) {
  // A stale theater.tmp is replaced; a link by that name is not written through.
  const std::string elsewhere = dir / "elsewhere.txt";
  WriteFile(elsewhere, "keep me");
  // Were the new list written through this link, elsewhere.txt would change, and the rename would
  // then put the link itself in the list's place.
  ASSERT_EQ(::symlink(elsewhere.c_str(), Temp().c_str()), 0);
  // The empty second line gives the clean step something to drop, so the new content can be told
  // from the old.
  WriteFile(List(), "Korea\r\n\r\n");
  ASSERT_EQ(::chmod(List().c_str(), 0640), 0);
  // Only root may give the list to another owner, and so only then can it be kept.
  const bool mayChown = ::geteuid() == 0;
  if (mayChown) {
    ASSERT_EQ(::chown(List().c_str(), 4321, 4322), 0);
  }

  ASSERT_TRUE(CleanTheaterList(State("+", "x"), disk, messages));
  EXPECT_EQ(ReadFile(List()), "Korea\r\n");
  EXPECT_EQ(ReadFile(elsewhere), "keep me");
  EXPECT_FALSE(Exists(Temp()));
  // lstat does not follow links, so the S_ISREG check below proves that the list is a regular file
  // and not the stale link renamed.
  struct stat info = {};
  ASSERT_EQ(::lstat(List().c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 07777, 0640u);  // the list keeps its permissions
  // The new file is created by the running user, so these ids match only if the owner and group
  // were carried over from the old list.
  if (mayChown) {
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4322u);
  }
}

// theater.lst as a link, or a chain of them, absolute or relative to the directory of the
// link that holds it: the file at the end gets the edit with its permission bits, through
// a theater.tmp beside it, and every link stays as it was.
TEST_F(ListEditing, AnEditThroughLinksReplacesTheFileAtTheirEnd) {
  namespace fs = std::filesystem;
  const std::string real = dir / "real", hop = dir / "hop";
  fs::create_directories(real);
  fs::create_directories(hop);
  const struct {
    const char* what;
    // In the chain row theater.lst leads to hop/second, that to hop/third by its full path, and
    // that to "../real/theater.lst". The last step counts from hop, so it ends at
    // real/theater.lst; counted from the directory of theater.lst it would miss.
    std::vector<std::pair<std::string, std::string>> links;  // link, what it holds
  } cases[] = {
      {"an absolute link", {{List(), real + "/theater.lst"}}},
      {"a relative link", {{List(), "real/theater.lst"}}},
      {"a chain: relative, then absolute, then relative to the second link",
       {{List(), "hop/second"}, {hop + "/second", hop + "/third"}, {hop + "/third", "../real/theater.lst"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(real + "/theater.lst", "Korea\r\nab\r\n");
    // 0604 is an unusual mode, so a file created with default permissions would not pass for a
    // kept one.
    ASSERT_EQ(::chmod((real + "/theater.lst").c_str(), 0604), 0);
    for (const auto& [link, held] : c.links) {
      // symlink fails when the name is taken, so whatever stands there goes first. remove deletes
      // a link and not the file it leads to.
      fs::remove(link);
      ASSERT_EQ(::symlink(held.c_str(), link.c_str()), 0);
    }
    ASSERT_TRUE(ProcessTheaterList(State("+", "Isle"), disk, messages));
    // The links are resolved again for this step, so it also shows that the rename in the first
    // step left a file they still lead to.
    ASSERT_TRUE(CleanTheaterList(State("+", "Isle"), disk, messages));
    // "ab" and the carriage-return line from the add are gone, so both steps reached the file at
    // the end of the links.
    EXPECT_EQ(ReadFile(real + "/theater.lst"), "Korea\r\nIsle\r\n");
    struct stat info = {};
    ASSERT_EQ(::lstat((real + "/theater.lst").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & 07777, 0604u);
    // Each link is still a link and holds the same text as before, relative ones included; none
    // was replaced by a file or rewritten to a full path.
    for (const auto& [link, held] : c.links) {
      EXPECT_TRUE(fs::is_symlink(link)) << link;
      EXPECT_EQ(fs::read_symlink(link).string(), held) << link;
    }
    // The temporary belongs beside the real file. The other two places are checked as well, since
    // a path worked out from a link would put it there.
    EXPECT_FALSE(Exists(Temp()));
    EXPECT_FALSE(Exists(real + "/theater.tmp"));
    EXPECT_FALSE(Exists(hop + "/theater.tmp"));
    // Clears the links before the next row, whose list may be reached by a different set.
    for (const auto& [link, held] : c.links) fs::remove(link);
  }
  EXPECT_TRUE(messages.shown.empty());
}

// A link that leads nowhere is an error naming the link and where it leads; nothing is
// written, the link not replaced by a list of its own.
TEST_F(ListEditing, ALinkThatLeadsNowhereChangesNothing) {
  // Both links hold relative text, while the box is expected to give the full path. The link to
  // itself ends with the system's loop error instead of being followed without end.
  const struct {
    const char* what;
    const char* held;
    std::string leadsTo;
    const char* reason;
  } cases[] = {
      {"a dangling link", "gone/theater.lst", dir / "gone/theater.lst", "No such file or directory"},
      {"a link to itself", "theater.lst", dir / "theater.lst", "Too many levels of symbolic links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(List());
    ASSERT_EQ(::symlink(c.held, List().c_str()), 0);
    // A recorder for this row alone, as exactly two boxes are expected from its two calls.
    platform::RecordingMessages boxes;
    EXPECT_FALSE(ProcessTheaterList(State("+", "Isle"), disk, boxes));
    EXPECT_FALSE(CleanTheaterList(State("+", "Isle"), disk, boxes));
    // The edit stops while resolving the list's path, before any read or write, so the link still
    // holds its text and neither a temporary nor the missing directory appears.
    EXPECT_EQ(std::filesystem::read_symlink(List()).string(), c.held);
    EXPECT_FALSE(Exists(Temp()));
    EXPECT_FALSE(Exists(dir / "gone"));
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown) {
      EXPECT_EQ(box.caption, "Error");
      EXPECT_EQ(box.text, "The theater list " + List() + " is a symbolic link to " + c.leadsTo +
                              ", which cannot be followed: " + c.reason);
      EXPECT_EQ(box.icon, platform::MessageIcon::Error);
    }
  }
}

#endif  // _WIN32

// A separator is added when the directory lacks one and not doubled when it ends in one. The
// second expectation spells out "/" on every platform because the given slash is kept as it is.
TEST(InstallFilePath, JoinsWithOneSlash) {
  const std::string joined = std::string("/games/vantor") + platform::kPathSeparator + "theater.lst";
  EXPECT_EQ(InstallFilePath("/games/vantor", "theater.lst"), joined);
  EXPECT_EQ(InstallFilePath("/games/vantor/", "theater.lst"), "/games/vantor/theater.lst");
}

}  // namespace
}  // namespace listupdate
