#include "builder/builder_command_line.h"

#include <gtest/gtest.h>

namespace builder {
namespace {

struct LineCase {
  std::vector<std::string_view> args;
  std::string theaterDir;
  int level3Only, autoRun, levels01Only;
  bool help = false, version = false;
};

TEST(BuilderCommandLine, TableOfArguments) {
  const LineCase cases[] = {
      {{}, "", 0, 0, 0},
      {{"/auto", "C:\\Theaters\\Korea"}, "C:\\Theaters\\Korea", 0, 1, 0},
      {{"-AUTO", "/L3Only", "-l01ONLY", "dir"}, "dir", 1, 1, 1},
      // Without a prefix "auto" is a plain argument.
      {{"auto", "/auto"}, "auto", 0, 1, 0},
      {{"/l3only", "dir"}, "dir", 1, 0, 0},
      {{"dir", "/l01only"}, "dir", 0, 0, 1},
      {{"\\auto"}, "\\auto", 0, 0, 0},
      // An empty first plain argument still uses up the directory slot.
      {{""}, "", 0, 0, 0},
      // The program's own options leave everything else as it was.
      {{"/?", "dir", "/auto"}, "dir", 0, 1, 0, true},
      {{"-H"}, "", 0, 0, 0, true},
      {{"/Help", "/version"}, "", 0, 0, 0, true, true},
      {{"dir", "-VERSION"}, "dir", 0, 0, 0, false, true},
      {{"--help", "--Version"}, "", 0, 0, 0, true, true},
      {{"-help", "-?", "/h"}, "", 0, 0, 0, true},
  };
  for (const LineCase& c : cases) {
    std::string shown;
    for (auto a : c.args) shown += "[" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    BuilderCommandLine line = ParseBuilderCommandLine(c.args, SlashArguments::AreOptions);
    EXPECT_EQ(line.fault, LineFault::None);
    EXPECT_EQ(line.theaterDir, c.theaterDir);
    EXPECT_EQ(line.level3Only, c.level3Only);
    EXPECT_EQ(line.autoRun, c.autoRun);
    EXPECT_EQ(line.levels01Only, c.levels01Only);
    EXPECT_EQ(line.showHelp, c.help);
    EXPECT_EQ(line.showVersion, c.version);
  }
}

// A line with a word the program does not know, or with a second directory, is refused
// whole; the first fault is the one named, as written.
TEST(BuilderCommandLine, UnknownWordsAndSecondDirectoriesRefuseTheLine) {
  struct FaultCase {
    std::vector<std::string_view> args;
    LineFault fault;
    std::string word;
  };
  const FaultCase cases[] = {
      {{"/fast", "dir", "--auto"}, LineFault::UnknownOption, "/fast"},
      {{"/auto", "--l3only", "dir"}, LineFault::UnknownOption, "--l3only"},
      // Only one leading character is stripped, and only "/" or "-".
      {{"//l3only", "dir"}, LineFault::UnknownOption, "//l3only"},
      {{"/autox", "/l3"}, LineFault::UnknownOption, "/autox"},
      {{"--h"}, LineFault::UnknownOption, "--h"},
      {{"---help"}, LineFault::UnknownOption, "---help"},
      {{"dir", "-"}, LineFault::UnknownOption, "-"},
      {{"/", "dir"}, LineFault::UnknownOption, "/"},
      {{"first", "second", "/bogus"}, LineFault::SecondDirectory, "second"},
      {{"auto", "dir", "/auto"}, LineFault::SecondDirectory, "dir"},
      {{"", "dir"}, LineFault::SecondDirectory, "dir"},
      {{"dir", ""}, LineFault::SecondDirectory, ""},
      // A fault wins over help: the program does not guess what was meant.
      {{"--help", "-fast"}, LineFault::UnknownOption, "-fast"},
  };
  for (const FaultCase& c : cases) {
    std::string shown;
    for (auto a : c.args) shown += "[" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    BuilderCommandLine line = ParseBuilderCommandLine(c.args, SlashArguments::AreOptions);
    EXPECT_EQ(line.fault, c.fault);
    EXPECT_EQ(line.faultWord, c.word);
  }
}

TEST(BuilderCommandLine, AbsolutePathsAreDirectoriesWhereSlashStartsPaths) {
  struct PathCase {
    std::vector<std::string_view> args;
    std::string theaterDir;
    int autoRun;
    LineFault fault;
    std::string word;
  };
  const PathCase cases[] = {
      {{"/auto", "/home/me/Korea"}, "/home/me/Korea", 1, LineFault::None, ""},
      {{"/home/me/Korea", "/AUTO"}, "/home/me/Korea", 1, LineFault::None, ""},
      // One level, but there: a path; one level that is not there: an option misspelt.
      {{"/srv", "/auto"}, "/srv", 1, LineFault::None, ""},
      {{"/atuo", "/home/me/Korea"}, "/home/me/Korea", 0, LineFault::UnknownOption, "/atuo"},
      {{"/"}, "/", 0, LineFault::None, ""},
      {{"/tmp/a", "/tmp/b"}, "/tmp/a", 0, LineFault::SecondDirectory, "/tmp/b"},
      // "-" words and the program's own words keep their meaning.
      {{"-x", "/"}, "/", 0, LineFault::UnknownOption, "-x"},
      {{"/version", "/l3only", "/autox"}, "", 0, LineFault::UnknownOption, "/autox"},
  };
  const PathExists exists = [](std::string_view path) { return path == "/srv" || path == "/"; };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.args[0]));
    BuilderCommandLine line = ParseBuilderCommandLine(c.args, SlashArguments::AreOptionsOrPaths, exists);
    EXPECT_EQ(line.theaterDir, c.theaterDir);
    EXPECT_EQ(line.autoRun, c.autoRun);
    EXPECT_EQ(line.fault, c.fault);
    EXPECT_EQ(line.faultWord, c.word);
  }
  EXPECT_EQ(ParseBuilderCommandLine({"/l3only", "/?"}, SlashArguments::AreOptionsOrPaths, exists).level3Only, 1);
}

}  // namespace
}  // namespace builder
