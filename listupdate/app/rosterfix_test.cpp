// End-to-end runs of the rosterfix binary against a fixture registry: on Linux a Wine
// prefix's system.reg, on Windows the registry itself.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "listupdate/updater_texts.h"
#include "platform/path_text.h"
#include "platform/testing/console_text.h"
#ifndef _WIN32
#include "platform/testing/dead_display.h"
#endif
#include "platform/testing/failure_text.h"
#include "platform/testing/line_width.h"
#include "platform/testing/program_run.h"
#include "platform/testing/registry_setup.h"
#include "platform/testing/system_abilities.h"
#include "platform/testing/temp_dir.h"
#include "terrain/testing/file_states.h"

namespace {

using testing_support::RegistrySetup;
using testing_support::RegistryValue;
using testing_support::TempDir;

constexpr const char* kV4Key = "Software\\Brightvale\\Vantor\\4.0";
// The edition's 32-bit installer's key: below Wow6432Node in a 64-bit prefix's system.reg,
// as the 32-bit view a Windows program reads first shows it.
constexpr const char* kTsKey =
    testing_support::kWindows ? "Software\\Tallowmere\\Corvanta\\Vantor" : "Software\\Wow6432Node\\Tallowmere\\Corvanta\\Vantor";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

using RunResult = testing_support::ProgramRun;

using testing_support::FilesBelow;
using testing_support::FileState;
using Files = testing_support::FileStates;

#ifndef _WIN32
std::string Md5Of(const std::string& bytes) {
  return testing_support::Md5Hex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}
#endif

const std::string kRosterfix = testing_support::ProgramPath(THEATER_BINARY_DIR "/listupdate/app", "rosterfix");

// Runs the binary with `args`, the prefix as $WINEPREFIX and the front end `ui`;
// `fileSizeLimit` is the size no file the program writes may reach (ulimit -f). Its
// stderr comes through a pipe, which no such limit cuts.
RunResult RunRosterfix(const TempDir& dir, const std::string& prefix, const std::vector<std::string>& args,
                       const char* ui = "console", std::optional<std::uint64_t> fileSizeLimit = std::nullopt) {
  testing_support::ProgramStart start;
  start.program = kRosterfix;
  start.args = args;
  start.env = {"WINEPREFIX=" + prefix, std::string("THEATER_UI=") + ui};
  start.outPath = dir / "stdout.txt";
  start.fileSizeLimit = fileSizeLimit;
  return testing_support::TextWritten(testing_support::StartProgram(start));
}

// The registry's paths lead below the drive C:. On Linux that is the prefix's
// dosdevices/c:, which rosterfix maps the paths through; on Windows rosterfix takes them
// as they stand, so the fixture's C: is a folder of the prefix named by its full path.
class Rosterfix : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(prefix);
    SetRegistry({{kV4Key, "baseDir", InRegistry("Games/Vantor")}, {kTsKey, "baseDir", InRegistry("Corvanta")}});
    WriteFixture();
  }
  void WriteFixture() {
    WriteFile(v4List, "Korea\r\nBalkans\r\n");
    WriteFile(tsList, "Korea\r\n");
  }
  /// The registry holds `values` alone (the last set's go).
  void SetRegistry(std::vector<RegistryValue> values) {
    registry.reset();
    registry.emplace(prefix, std::move(values));
    ASSERT_TRUE(registry->Ok());
  }
  /// `relative` (with '/') below C:, as the registry writes it.
  std::string InRegistry(std::string_view relative) const {
    return platform::JoinPath(testing_support::kWindows ? drive : "C:", relative, platform::kWindowsPaths);
  }
  /// `relative` (with '/') below C:, as rosterfix names it.
  std::string OnDisk(std::string_view relative) const { return platform::JoinPath(drive, relative); }

  TempDir dir;
  std::string prefix = dir / "prefix";
  std::string drive = testing_support::kWindows ? platform::JoinPath(prefix, "drive_c") : prefix + "/dosdevices/c:";
  std::string v4List = OnDisk("Games/Vantor/theater.lst");
  std::string tsList = OnDisk("Corvanta/theater.lst");
  std::optional<RegistrySetup> registry;
};

TEST_F(Rosterfix, RunsFromTheCommandLineToTheList) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string err;
    std::string v4After;
    std::string tsAfter;
  } cases[] = {
      {{"V4", "+", "My", "Theater"}, 0, "", "Korea\r\nBalkans\r\nMy Theater\r\n", "Korea\r\n"},
      {{"ts", "+", "Isle"}, 0, "", "Korea\r\nBalkans\r\n", "Korea\r\nIsle\r\n"},
      {{"V4  -  KOREA"}, 0, "", "Balkans\r\n", "Korea\r\n"},
      {{"TS", "+", "version"}, 0, "1.0.2.1: Version 1.0.2.1    \n", "Korea\r\nBalkans\r\n",
       "Korea\r\nversion\r\n"},
      {{"XX", "+", "line"}, 1, "Error: Error in Commandline parameter: no TS or V4   \n",
       "Korea\r\nBalkans\r\n", "Korea\r\n"},
      {{"TS", "line"}, 1, "Error: Error in Commandline parameter: no TS or V4   \n", "Korea\r\nBalkans\r\n",
       "Korea\r\n"},
      {{"TS"}, 1, "Error: Error in Commandline parameter: no + or -    \n", "Korea\r\nBalkans\r\n", "Korea\r\n"},
      {{}, 1, "Error: Error in Commandline parameter: no TS or V4   \n", "Korea\r\nBalkans\r\n", "Korea\r\n"},
      {{"TS+"}, 1, "Error: Error in Commandline parameter: no theater line after the + or -\n",
       "Korea\r\nBalkans\r\n", "Korea\r\n"},
      {{"V4", "+", "two\nlines"}, 1, "Error: Error in Commandline parameter: the theater line holds a line break\n",
       "Korea\r\nBalkans\r\n", "Korea\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    WriteFixture();
    RunResult run = RunRosterfix(dir, prefix, c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(v4List), c.v4After);
    EXPECT_EQ(ReadFile(tsList), c.tsAfter);
  }
}

TEST_F(Rosterfix, FindsTheInstallationAsWineDoesWhateverTheCaseOfTheRegistrysPath) {
  SetRegistry({{kV4Key, "baseDir", InRegistry("GAMES/vantor")}});
  RunResult run = RunRosterfix(dir, prefix, {"V4", "+", "Isle"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(v4List), "Korea\r\nBalkans\r\nIsle\r\n");
}

#ifndef _WIN32
// Two folders that differ only in case: the note says which was taken, on stderr before
// anything else, and again under the box of a run that then fails on it. (Linux only: on
// Windows the file system finds the path, and no two names differ only in case.)
TEST_F(Rosterfix, SaysWhichCaseVariantOfTheInstallationItTook) {
  SetRegistry({{kV4Key, "baseDir", InRegistry("Games/vantor")}});
  const std::string games = prefix + "/dosdevices/c:/Games";
  std::filesystem::create_directories(games + "/VANTOR");
  const std::string note = games + "/vantor: both VANTOR and Vantor exist; using VANTOR\n";

  // The folder taken has no list: nothing changes anywhere.
  const Files before = FilesBelow(prefix);
  RunResult failed = RunRosterfix(dir, prefix, {"V4", "+", "Isle"});
  EXPECT_EQ(failed.exitCode, 1);
  EXPECT_EQ(failed.err, note + "Error: The theater list " + games +
                            "/VANTOR/theater.lst cannot be read: No such file or directory\n" + note);
  EXPECT_EQ(testing_support::Differences(before, FilesBelow(prefix)), "");

  WriteFile(games + "/VANTOR/theater.lst", "Lake\r\n");
  RunResult run = RunRosterfix(dir, prefix, {"V4", "+", "Isle"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, note);
  EXPECT_EQ(ReadFile(games + "/VANTOR/theater.lst"), "Lake\r\nIsle\r\n");
  EXPECT_EQ(ReadFile(v4List), "Korea\r\nBalkans\r\n");
}
#endif  // _WIN32

TEST_F(Rosterfix, MissingOrEmptyRegistryValueEndsTheRun) {
  // The box's own line, then on Linux the file read and the key and value looked for (the
  // Windows registry is no file to name).
  const auto readLine = [](const std::string& file, const char* key) {
    return testing_support::kWindows ? std::string()
                                     : "Read " + file + "/system.reg: no value baseDir under key " + key + ".\n";
  };
  registry.reset();
  RunResult run = RunRosterfix(dir, dir / "no-prefix", {"TS", "+", "Isle"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Error: Tessaline registry entry not found! Is TS installed?   \n" +
                         readLine(dir / "no-prefix", "SOFTWARE\\Tallowmere\\Corvanta\\Vantor"));

  SetRegistry({{kV4Key, "baseDir", ""}});
  run = RunRosterfix(dir, prefix, {"V4", "-", "Korea"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Error: Vantor4 registry entry not found! Is V4 installed?   \n" +
                         readLine(prefix, "SOFTWARE\\Brightvale\\Vantor\\4.0"));
  EXPECT_EQ(ReadFile(v4List), "Korea\r\nBalkans\r\n");
}

TEST_F(Rosterfix, MissingListIsReportedWithItsPath) {
  std::filesystem::remove(v4List);
  RunResult run = RunRosterfix(dir, prefix, {"V4", "+", "Isle"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err, "Error: The theater list " + v4List + " cannot be read: " +
                         testing_support::FailureText(ENOENT, testing_support::kFileNotFound) + "\n");
  EXPECT_FALSE(std::filesystem::exists(v4List));
  EXPECT_FALSE(std::filesystem::exists(OnDisk("Games/Vantor/theater.tmp")));
}

// A folder by the temporary file's name is not rosterfix's to remove: the new list cannot
// be written there, the run ends with exit code 1 naming it, and every file stays as it was.
// (A write that fails on every system, where Windows has no file-size limit.)
TEST_F(Rosterfix, ATemporaryNameTakenByAFolderChangesNothing) {
  const std::string temp = OnDisk("Games/Vantor/theater.tmp");
  std::filesystem::create_directories(temp);
  WriteFile(temp + "/kept", "x");
  // Windows refuses to open a folder as a file as access denied.
  const std::string reason = testing_support::kWindows
                                 ? testing_support::FailureText(EACCES, testing_support::kAccessDenied)
                                 : "Is a directory";
  const Files before = FilesBelow(prefix);
  for (const char* sign : {"+", "-"}) {
    SCOPED_TRACE(sign);
    RunResult run = RunRosterfix(dir, prefix, {"V4", sign, "Korea"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: The new theater list " + temp + " cannot be written: " + reason + "\n");
    EXPECT_EQ(testing_support::Differences(before, FilesBelow(prefix)), "");
  }
}

// A write of the new list that fails (here past the file-size limit, ulimit -f) ends the
// run with exit code 1 and a message naming the file; theater.lst stays whole and no
// temporary file is left beside it.
TEST_F(Rosterfix, AWriteThatFailsLeavesAWholeList) {
  THEATER_SKIP_WITHOUT(testing_support::Ability::FileSizeLimit);
  const std::string crOnly = "aaa\rbbb\rccc\rddd\r";
  const struct {
    const char* what;
    std::string before;
    std::vector<std::string> args;
    std::uint64_t limit;
    bool fails;
    std::string after;
  } cases[] = {
      {"no byte fits", "Korea\r\nBalkans\r\n", {"V4", "+", "My", "Theater"}, 0, true, "Korea\r\nBalkans\r\n"},
      {"cut inside an added line", "Korea\r\nBalkans\r\n", {"V4", "+", "My", "Theater"}, 20, true,
       "Korea\r\nBalkans\r\n"},
      {"cut before a removal's end", "Korea\r\nBalkans\r\n", {"V4", "-", "Korea"}, 5, true, "Korea\r\nBalkans\r\n"},
      // The added list is 31 bytes, its cleaned form 28: a limit they just fit lets both through.
      {"a list that just fits", "Korea\r\nBalkans\r\n", {"V4", "+", "My", "Theater"}, 31, false,
       "Korea\r\nBalkans\r\nMy Theater\r\n"},
      // The edit and the clean-up are two replacements: here the added list (25 bytes) fits
      // and the cleaned one, whose lone CRs become CR LF (26), does not. The list keeps the
      // whole first one.
      {"the clean-up after an edit", crOnly, {"V4", "+", "Isle"}, 25, true, crOnly + "Isle\r\n\r\r\n"},
  };
  const std::string installDir = OnDisk("Games/Vantor");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFixture();
    WriteFile(v4List, c.before);
    RunResult run = RunRosterfix(dir, prefix, c.args, "console", c.limit);
    EXPECT_EQ(run.exitCode, c.fails ? 1 : 0);
    EXPECT_EQ(run.err, c.fails ? "Error: The new theater list " + installDir + "/theater.tmp cannot be written: " +
                                     std::strerror(EFBIG) + "\n"
                               : "");
    EXPECT_EQ(ReadFile(v4List), c.after);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(installDir)) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"theater.lst"});
  }
}

#ifndef _WIN32
// Linux only: Windows (under Wine) has no symbolic links, nor permission bits beyond the
// read-only attribute.

// theater.lst as a relative link into another directory: the file it leads to gets the
// edit, keeping its permission bits, through a temporary beside it; the link stays as it was.
TEST_F(Rosterfix, AnEditThroughALinkReachesTheFileItNames) {
  const std::string shared = prefix + "/dosdevices/c:/Shared/lists";
  const std::string real = shared + "/theater.lst";
  WriteFile(real, "Korea\r\nBalkans\r\n");
  ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
  std::filesystem::remove(v4List);
  ASSERT_EQ(::symlink("../../Shared/lists/theater.lst", v4List.c_str()), 0);
  Files expected = FilesBelow(prefix);

  RunResult run = RunRosterfix(dir, prefix, {"V4", "+", "My", "Theater"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadFile(real), "Korea\r\nBalkans\r\nMy Theater\r\n");
  // Only the linked file changed, its mode with it kept; the link and the rest are as they
  // were, and no theater.tmp is left anywhere.
  expected["dosdevices/c:/Shared/lists/theater.lst"].md5 = Md5Of(ReadFile(real));
  EXPECT_EQ(FilesBelow(prefix), expected);
  EXPECT_EQ(expected["dosdevices/c:/Games/Vantor/theater.lst"].link, "../../Shared/lists/theater.lst");
  EXPECT_EQ(expected["dosdevices/c:/Shared/lists/theater.lst"].mode, 0604u);
}

TEST_F(Rosterfix, ADanglingLinkIsAnErrorAndChangesNothing) {
  std::filesystem::remove(v4List);
  ASSERT_EQ(::symlink("../../Shared/lists/theater.lst", v4List.c_str()), 0);
  const Files before = FilesBelow(prefix);
  for (const char* sign : {"+", "-"}) {
    SCOPED_TRACE(sign);
    RunResult run = RunRosterfix(dir, prefix, {"V4", sign, "Korea"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: The theater list " + v4List + " is a symbolic link to " + prefix +
                           "/dosdevices/c:/Games/Vantor/../../Shared/lists/theater.lst, which cannot be followed: "
                           "No such file or directory\n");
    EXPECT_EQ(FilesBelow(prefix), before);
  }
}

#endif  // _WIN32

#ifndef _WIN32
// Linux only: Windows has no X display to try.

// rosterfix has no window: under a display no server answers, with or without
// THEATER_UI=qt, it opens none and its messages are the console's.
TEST_F(Rosterfix, NeverOpensADisplay) {
  const std::string display = testing_support::DeadDisplay();
  for (const char* ui : {static_cast<const char*>(nullptr), "qt"}) {
    SCOPED_TRACE(ui ? "THEATER_UI=qt" : "no THEATER_UI");
    WriteFixture();
    testing_support::ProgramStart start;
    start.program = kRosterfix;
    start.env = {"WINEPREFIX=" + prefix};
    start.outPath = dir / "stdout.txt";
    start.args = {"V4", "-", "Balkans"};
    RunResult run = testing_support::StartProgram(testing_support::UnderDisplay(start, display, ui));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(v4List), "Korea\r\n");

    start.args = {"XX", "+", "line"};
    run = testing_support::StartProgram(testing_support::UnderDisplay(start, display, ui));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Error: Error in Commandline parameter: no TS or V4   \n");
    EXPECT_EQ(ReadFile(v4List), "Korea\r\n");
  }
}
#endif  // _WIN32

// Every spelling of help prints the usage and every spelling of version the version, as
// lodforge prints its own; neither reads the registry nor touches a list.
TEST_F(Rosterfix, HelpAndVersionSpellingsPrintAndTouchNothing) {
  const std::string usage = "Usage: rosterfix EDITION SIGN THEATER-LINE\n";
  const struct {
    const char* word;
    bool help;
  } cases[] = {
      {"--help", true},     {"-help", true},     {"/help", true},    {"-h", true},       {"/h", true},
      {"-?", true},         {"/?", true},        {"--version", false}, {"-version", false}, {"/version", false},
  };
  const Files before = FilesBelow(prefix);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    RunResult run = RunRosterfix(dir, prefix, {c.word});
    EXPECT_EQ(run.exitCode, 0);
    if (c.help) {
      EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
    } else {
      EXPECT_EQ(run.out, "1.0.2.1\n");
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(FilesBelow(prefix), before);
  }
  // The theater line "version" is still an edit that shows the version box on its way.
  RunResult line = RunRosterfix(dir, prefix, {"V4", "+", "version"});
  EXPECT_EQ(line.exitCode, 0);
  EXPECT_EQ(line.err, "1.0.2.1: Version 1.0.2.1    \n");
  EXPECT_EQ(ReadFile(v4List), "Korea\r\nBalkans\r\nversion\r\n");
}

// The usage, in every spelling of help, fits an 80-column terminal: a line of 80 columns
// or more would wrap mid-word.
TEST_F(Rosterfix, TheUsageFitsEightyColumns) {
  const std::string usage(listupdate::kUsageText);
  for (const char* word : {"--help", "-help", "/help", "-h", "/h", "-?", "/?"}) {
    SCOPED_TRACE(word);
    RunResult run = RunRosterfix(dir, prefix, {word});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, usage);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(testing_support::LinesWiderThan(run.out, 79), std::vector<std::string>{}) << run.out;
  }
}

}  // namespace
