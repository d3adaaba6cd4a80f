/*
 * Checks how arguments are sorted into options and a directory. The rule for a leading "/" is
 * passed in explicitly, so both the Windows and the POSIX reading are tested on whatever system
 * runs the tests.
 */
#include "builder/app/builder_command_line.h"

#include <gtest/gtest.h>

namespace lodforge {
namespace {

// The three numbers stand in the order level3Only, autoRun, levels01Only, which is not the order
// of the options in most rows; help and version may be left out.
struct LineCase {
  std::vector<std::string_view> args;
  std::string theaterDir;
  int level3Only, autoRun, levels01Only;
  bool help = false, version = false;
};

TEST(BuilderCommandLine, TableOfArguments) {
  // In the row with "--auto" and "//l3only" one character is stripped, which leaves "-auto" and
  // "/l3only", and neither is a known word; "\auto" has no prefix and becomes the directory.
  // "--help" passes because the parser drops a second dash for the two long words only, so "--h"
  // stays unknown.
  const LineCase cases[] = {
      {{}, "", 0, 0, 0},
      {{"/auto", "C:\\Theaters\\Korea"}, "C:\\Theaters\\Korea", 0, 1, 0},
      {{"-AUTO", "/L3Only", "-l01ONLY", "dir"}, "dir", 1, 1, 1},
      // Without a prefix "auto" is a plain argument; the first plain argument wins.
      {{"auto", "/auto"}, "auto", 0, 1, 0},
      {{"first", "second", "auto"}, "first", 0, 0, 0},
      {{"/l3only", "dir"}, "dir", 1, 0, 0},
      {{"dir", "/l01only"}, "dir", 0, 0, 1},
      // Only one leading character is stripped, and only "/" or "-".
      {{"--auto", "//l3only", "\\auto"}, "\\auto", 0, 0, 0},
      {{"/autox", "/l3", "dir"}, "dir", 0, 0, 0},
      // An empty first plain argument still uses up the directory slot.
      {{"", "dir"}, "", 0, 0, 0},
      {{"/", "-", "dir"}, "dir", 0, 0, 0},
      // The program's own options leave everything else as it was.
      {{"/?", "dir", "/auto"}, "dir", 0, 1, 0, true},
      {{"-H"}, "", 0, 0, 0, true},
      {{"/Help", "/version"}, "", 0, 0, 0, true, true},
      {{"dir", "-VERSION"}, "dir", 0, 0, 0, false, true},
      {{"--help", "--Version"}, "", 0, 0, 0, true, true},
      {{"--h", "---help"}, "", 0, 0, 0},
      {{"help", "?"}, "help", 0, 0, 0},
  };
  for (const LineCase& c : cases) {
    // Puts each argument in brackets, so an empty one still shows in a failure message as "[]".
    std::string shown;
    for (auto a : c.args) shown += "[" + std::string(a) + "]";
    SCOPED_TRACE(shown);
    BuilderCommandLine line = ParseBuilderCommandLine(c.args, SlashArguments::AreOptions);
    EXPECT_EQ(line.theaterDir, c.theaterDir);
    EXPECT_EQ(line.level3Only, c.level3Only);
    EXPECT_EQ(line.autoRun, c.autoRun);
    EXPECT_EQ(line.levels01Only, c.levels01Only);
    EXPECT_EQ(line.showHelp, c.help);
    EXPECT_EQ(line.showVersion, c.version);
  }
}

TEST(BuilderCommandLine, KeepsUnknownOptionsAsWritten) {
  BuilderCommandLine line =
      ParseBuilderCommandLine({"/fast", "dir", "--auto", "-"}, SlashArguments::AreOptions);
  EXPECT_EQ(line.ignoredOptions, (std::vector<std::string>{"/fast", "--auto", "-"}));
  EXPECT_EQ(line.theaterDir, "dir");
}

TEST(BuilderCommandLine, AbsolutePathsAreDirectoriesWhereSlashStartsPaths) {
  struct PathCase {
    std::vector<std::string_view> args;
    std::string theaterDir;
    int autoRun;
    std::vector<std::string> ignored;
  };
  const PathCase cases[] = {
      {{"/auto", "/home/me/Korea"}, "/home/me/Korea", 1, {}},
      {{"/home/me/Korea", "/AUTO"}, "/home/me/Korea", 1, {}},
      {{"/tmp/a", "/tmp/b"}, "/tmp/a", 0, {}},
      // "-" words and the program's own words keep their meaning.
      {{"-x", "/"}, "/", 0, {"-x"}},
      {{"/version", "/l3only", "/autox"}, "/autox", 0, {}},
  };
  for (const PathCase& c : cases) {
    BuilderCommandLine line = ParseBuilderCommandLine(c.args, SlashArguments::AreOptionsOrPaths);
    EXPECT_EQ(line.theaterDir, c.theaterDir) << c.args[0];
    EXPECT_EQ(line.autoRun, c.autoRun) << c.args[0];
    EXPECT_EQ(line.ignoredOptions, c.ignored) << c.args[0];
  }
  // The program's own words are recognised before the question of a path comes up, so "/l3only"
  // remains an option here too.
  EXPECT_EQ(ParseBuilderCommandLine({"/l3only", "/?"}, SlashArguments::AreOptionsOrPaths).level3Only, 1);
}

}  // namespace
}  // namespace lodforge
