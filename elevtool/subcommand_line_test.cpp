/*
 * Runs word lists through ParseSubcommandLine and checks the settings, fault or help flag that
 * come back, then the texts built by SubcommandFaultLine, SubcommandUsage and SubcommandHelp.
 * Accepted lines are judged mainly against a second parser: ParseCommandLine reads an equivalent
 * simulator line and the two RunSettings are compared field by field. What that line cannot
 * express, such as the warp method, is checked against literal values. The larger tests loop over
 * tables and trace the current row, so a failure can be tied to its input. No fixture or state is
 * shared between tests.
 */
#include "elevtool/subcommand_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "elevtool/testing/same_settings.h"
#include "platform/path_text.h"

namespace elevtool {
namespace {

using Args = std::vector<std::string>;
using testing_settings::ExpectSameSettings;

// Matching is case-sensitive and on the whole word: "normal" is too short, "elevs" too long. The
// refused list also holds the empty word, an option and two words of the simulator's own form,
// "~Elev=2" and "@Korea".
TEST(SubcommandLine, OnlyTheFiveWordsExactlyAreSubcommands) {
  for (const char* word : {"normals", "replace", "update", "elev", "elevsave"}) EXPECT_TRUE(IsSubcommandWord(word));
  // The word is streamed because the failure text would otherwise show just the expression, not
  // which entry of the loop was accepted.
  for (const char* word : {"Elev", "ELEVSAVE", "elevs", "normal", "", "~Elev=2", "--help", "@Korea"})
    EXPECT_FALSE(IsSubcommandWord(word)) << word;
}

// Each line gives the settings of the simulator's line that means the same run; the paths
// are the same words, whatever a shell made of them.
TEST(SubcommandLine, LinesGiveTheSettingsOfTheSimulatorsLine) {
  // Options may stand before or after the operands, while the simulator's line has a fixed order:
  // level, minimum, maximum, latitude, longitude, then path. After "--min" the word "-5" is its
  // value, not an option. A range becomes a negative level, so "0-3" matches "~Elev=-3", and "0-0"
  // matches plain "~Elev=0".
  const struct {
    Args args;
    // Passed to the simulator's parser as one string, so a path with a blank needs quotes here,
    // while in args it is already a single word.
    std::string simulatorLine;
  } cases[] = {
      {{"normals"}, ""},
      {{"normals", "--later-edition"}, "$TW"},
      {{"normals", "--theater", "/sim/terrdata/korea/"}, "@korea @/sim/terrdata/korea/"},
      {{"normals", "--name=Korea", "--theater=/sim/k"}, "@Korea @/sim/k"},
      {{"replace", "--level", "4", "/home/u/maps/theater"}, "~Replace=4 ~/home/u/maps/theater"},
      // BASE as given: an extension stays, as on the simulator's unquoted path.
      {{"replace", "/w/theater.l2", "--level=2"}, "~Replace=2 ~/w/theater.l2"},
      {{"update", "/home/u/saved.dat"}, "~Update ~/home/u/saved.dat"},
      {{"elev", "--level", "2", "/home/u/maps/a.ded"}, "~Elev=2 ~/home/u/maps/a.ded"},
      {{"elev", "--min", "-5", "/a.ded", "--max=900", "--level", "1", "--lat", "36.5", "--lon=127.25"},
       "~Elev=1 -5 900 36.5 127.25 ~/a.ded"},
      {{"elev", "--levels", "0-3", "/a.ded"}, "~Elev=-3 ~/a.ded"},
      {{"elev", "--levels=0-0", "/a.ded"}, "~Elev=0 ~/a.ded"},
      // The defaults of a BMP run, without the usage box of the simulator's form.
      {{"elev", "--level", "2", "/m/hills.BMP"}, "~Elev=2 0 3000 33.84375 123 ~/m/hills.BMP"},
      {{"elev", "--level", "2", "/m.bmp/a.ded"}, "~Elev=2 ~/m.bmp/a.ded"},
      {{"elevsave", "--level", "0", "/m/a.ded", "/m/saved.dat"}, "~ElevSave=0 ~/m/a.ded ~/m/saved.dat"},
      {{"elevsave", "--levels", "0-2", "--", "/m/a.ded", "-saved.dat"}, "~ElevSave=-2 ~/m/a.ded ~-saved.dat"},
      {{"update", "/my dir/s.dat"}, "~Update ~\"/my dir/s.dat\""},
  };
  for (const auto& c : cases) {
    // The field comparisons sit in a shared helper and report that helper's lines; the trace adds
    // which row they belong to.
    SCOPED_TRACE(testing::PrintToString(c.args));
    const SubcommandParse parse = ParseSubcommandLine(c.args);
    // A refused row ends the whole test here, since comparing settings after a fault would only
    // add misleading failures. The fault line is streamed to say why the row was refused.
    ASSERT_EQ(parse.fault, SubcommandFault::None) << SubcommandFaultLine(parse);
    EXPECT_FALSE(parse.help);
    // Checked on its own because ExpectSameSettings leaves this field out: the two forms are meant
    // to differ in it.
    EXPECT_TRUE(parse.settings.nativePaths);
    const CommandLineParse simulator = ParseCommandLine(c.simulatorLine);
    // Guards the reference side: if the simulator's line stopped its own parser, its settings
    // would be no valid expectation.
    ASSERT_EQ(simulator.stop, CommandLineStop::None) << c.simulatorLine;
    ExpectSameSettings(parse.settings, simulator.settings);
  }
  // A "~" in a path, which the simulator's line takes for a directive's, is a letter here.
  const SubcommandParse tildes = ParseSubcommandLine(Args{"elevsave", "--level=0", "/p/PROGRA~1/a.ded", "~/s.dat"});
  // Literal expectations, since the simulator's form cannot serve as reference for these paths.
  // The first operand becomes mapFile and the second userFile, and a leading "~/" stays as typed,
  // not expanded to a home directory.
  EXPECT_EQ(tildes.settings.mapFile, "/p/PROGRA~1/a.ded");
  EXPECT_EQ(tildes.settings.userFile, "~/s.dat");
}

// The theater's name and a BMP's extension are found past the directory's last separator
// of this system: a backslash is a letter of a name on POSIX, a separator on Windows.
TEST(SubcommandLine, NamesAreSplitAtThisSystemsSeparators) {
  // Picks the expected column at compile time, so one build checks one column; a change to the
  // splitting needs a run on both kinds of system.
  constexpr bool windows = platform::kPathSeparator == '\\';
  // Trailing separators are dropped before the last name is taken. For C:\Sim/korea\/ POSIX drops
  // the final slash and keeps "korea\", while Windows drops both and gives "korea". With no
  // separator at all the whole text is the name, and a lone "/" stays "/".
  const struct {
    std::string theater;
    std::string posixName, windowsName;
  } names[] = {
      {"/sim/terrdata/korea/", "korea", "korea"},
      {"/sim/k\\o", "k\\o", "o"},
      {"C:\\Sim\\terrdata\\korea\\", "C:\\Sim\\terrdata\\korea\\", "korea"},
      {"C:\\Sim/korea\\/", "korea\\", "korea"},
      {"/", "/", "/"},
  };
  for (const auto& c : names) {
    SCOPED_TRACE(c.theater);
    // No --name is given, so the name has to come from the directory.
    const SubcommandParse parse = ParseSubcommandLine(Args{"normals", "--theater", c.theater});
    ASSERT_EQ(parse.fault, SubcommandFault::None) << SubcommandFaultLine(parse);
    EXPECT_EQ(parse.settings.theaterName, windows ? c.windowsName : c.posixName);
  }
  // The last dot of the last name decides. On POSIX /m.bmp\a is one name whose extension starts
  // with "bmp", which is enough; on Windows the name is just "a". In the last row POSIX sees a
  // single name with two dots, and the later one, ".ded", wins.
  const struct {
    std::string map;
    bool posixBmp, windowsBmp;
  } maps[] = {
      {"/m/hills.bmp", true, true},
      {"/m.bmp\\a", true, false},
      {"/m.bmp/a", false, false},
      {"C:\\m.bmp\\hills.ded", false, false},
  };
  for (const auto& c : maps) {
    SCOPED_TRACE(c.map);
    const SubcommandParse parse = ParseSubcommandLine(Args{"elev", "--level", "2", c.map});
    ASSERT_EQ(parse.fault, SubcommandFault::None) << SubcommandFaultLine(parse);
    EXPECT_EQ(parse.settings.bmpInput, windows ? c.windowsBmp : c.posixBmp);
  }
}

// The simulator's line has no word for it: a raster DEM's warp method is the subcommand
// form's alone.
TEST(SubcommandLine, ResamplingNamesTheWarpMethod) {
  // Without the option the method is Automatic. A repeated option is no fault and the later value
  // wins: near, then average, gives Average. The option is also accepted after the operand.
  const struct {
    Args args;
    Resampling method;
  } cases[] = {
      {{"elev", "--level", "2", "/a.tif"}, Resampling::Automatic},
      {{"elev", "--level", "2", "--resampling", "near", "/a.tif"}, Resampling::Near},
      {{"elev", "--resampling=bilinear", "--level", "2", "/a.tif"}, Resampling::Bilinear},
      {{"elev", "--levels", "0-2", "/a.tif", "--resampling", "cubic"}, Resampling::Cubic},
      {{"elevsave", "--level", "0", "--resampling", "average", "/a.tif", "/s.dat"}, Resampling::Average},
      {{"elev", "--level", "2", "--resampling", "near", "--resampling", "average", "/a.tif"}, Resampling::Average},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const SubcommandParse parse = ParseSubcommandLine(c.args);
    ASSERT_EQ(parse.fault, SubcommandFault::None) << SubcommandFaultLine(parse);
    EXPECT_EQ(parse.settings.resampling, c.method);
  }
}

TEST(SubcommandLine, RefusalsNameTheWordAtFault) {
  // Options belong to their subcommand, so --level is unknown to normals and --min to replace. An
  // empty value as in "--max=" counts as given but not a number; MissingValue is for an option
  // that ends the line. Form is judged before range: "abc" is no whole number, "7" is one outside
  // 0 to 5. A level range must start at 0, so "2-4" fails like "0-6".
  const struct {
    Args args;
    SubcommandFault fault;
    // The exact text, with no line break at its end. Values and extra operands are quoted, option
    // names are not, and NoLevel offers --levels just where the subcommand has it: elev does,
    // replace does not.
    std::string line;
  } cases[] = {
      {{"elev", "--level", "2", "--bogus", "/a.ded"}, SubcommandFault::UnknownOption,
       "meshmend elev: unknown option --bogus"},
      {{"elev", "-v", "--level", "2", "/a.ded"}, SubcommandFault::UnknownOption, "meshmend elev: unknown option -v"},
      {{"normals", "--level", "2"}, SubcommandFault::UnknownOption, "meshmend normals: unknown option --level"},
      {{"replace", "--level", "2", "--min", "3", "/b"}, SubcommandFault::UnknownOption,
       "meshmend replace: unknown option --min"},
      {{"update", "--version", "/s.dat"}, SubcommandFault::UnknownOption, "meshmend update: unknown option --version"},
      {{"elev", "/a.ded", "--level"}, SubcommandFault::MissingValue, "meshmend elev: --level needs a value"},
      {{"normals", "--later-edition=yes"}, SubcommandFault::UnexpectedValue,
       "meshmend normals: --later-edition takes no value"},
      {{"elev", "--level", "abc", "/a.ded"}, SubcommandFault::NotWholeNumber,
       "meshmend elev: --level \"abc\" is not a whole number"},
      {{"elev", "--level", "2", "--min", "1.5", "/a.ded"}, SubcommandFault::NotWholeNumber,
       "meshmend elev: --min \"1.5\" is not a whole number"},
      {{"elev", "--level", "2", "--max=", "/a.ded"}, SubcommandFault::NotWholeNumber,
       "meshmend elev: --max \"\" is not a whole number"},
      {{"elev", "--level", "2", "--lat", "36,5", "/a.ded"}, SubcommandFault::NotDecimal,
       "meshmend elev: --lat \"36,5\" is not a decimal number"},
      {{"elev", "--level", "2", "--lon", "inf", "/a.ded"}, SubcommandFault::NotDecimal,
       "meshmend elev: --lon \"inf\" is not a decimal number"},
      {{"elev", "--level", "7", "/a.ded"}, SubcommandFault::LevelOutOfRange,
       "meshmend elev: --level \"7\" is outside the levels 0 to 5"},
      {{"replace", "--level=-1", "/b"}, SubcommandFault::LevelOutOfRange,
       "meshmend replace: --level \"-1\" is outside the levels 0 to 5"},
      {{"elev", "--levels", "2-4", "/a.ded"}, SubcommandFault::BadLevelRange,
       "meshmend elev: --levels \"2-4\" is not 0-N with N from 0 to 5"},
      {{"elev", "--levels", "0-6", "/a.ded"}, SubcommandFault::BadLevelRange,
       "meshmend elev: --levels \"0-6\" is not 0-N with N from 0 to 5"},
      {{"elev", "--level", "2", "--resampling", "lanczos", "/a.tif"}, SubcommandFault::NotResampling,
       "meshmend elev: --resampling \"lanczos\" is not near, bilinear, cubic or average"},
      {{"elevsave", "--level", "0", "--resampling=Near", "/a.tif", "/s"}, SubcommandFault::NotResampling,
       "meshmend elevsave: --resampling \"Near\" is not near, bilinear, cubic or average"},
      {{"replace", "--level", "2", "--resampling", "near", "/b"}, SubcommandFault::UnknownOption,
       "meshmend replace: unknown option --resampling"},
      {{"elev", "--level", "2", "/a.tif", "--resampling"}, SubcommandFault::MissingValue,
       "meshmend elev: --resampling needs a value"},
      {{"elev", "--level", "2", "--levels", "0-3", "/a.ded"}, SubcommandFault::LevelAndLevels,
       "meshmend elev: --level and --levels together"},
      {{"elevsave", "--levels", "0-3", "--level", "0", "/a.ded", "/s"}, SubcommandFault::LevelAndLevels,
       "meshmend elevsave: --level and --levels together"},
      {{"elev", "/a.ded"}, SubcommandFault::NoLevel, "meshmend elev: --level N or --levels 0-N is needed"},
      {{"replace", "/b"}, SubcommandFault::NoLevel, "meshmend replace: --level N is needed"},
      {{"normals", "--name", "Korea"}, SubcommandFault::NameWithoutTheater,
       "meshmend normals: --name without --theater"},
      {{"elev", "--level", "2"}, SubcommandFault::MissingOperand, "meshmend elev: MAPFILE is missing"},
      {{"elevsave", "--level", "0", "/a.ded"}, SubcommandFault::MissingOperand,
       "meshmend elevsave: SAVEFILE is missing"},
      {{"update"}, SubcommandFault::MissingOperand, "meshmend update: FILE is missing"},
      {{"normals", "/sim/korea"}, SubcommandFault::ExtraOperand, "meshmend normals: an extra operand \"/sim/korea\""},
      {{"elev", "--level", "2", "/a.ded", "/b.ded"}, SubcommandFault::ExtraOperand,
       "meshmend elev: an extra operand \"/b.ded\""},
      // After "--" an option is an operand.
      {{"elev", "--level", "2", "--", "/a.ded", "--min"}, SubcommandFault::ExtraOperand,
       "meshmend elev: an extra operand \"--min\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const SubcommandParse parse = ParseSubcommandLine(c.args);
    // Non-fatal, so a wrong fault still lets the text be compared and the remaining rows run.
    EXPECT_EQ(parse.fault, c.fault);
    EXPECT_FALSE(parse.help);
    EXPECT_EQ(SubcommandFaultLine(parse), c.line);
  }
}

TEST(SubcommandLine, HelpAsksForTheUsageWhateverFollows) {
  // Args is spelled out in each element because the loop could not deduce a type from bare nested
  // braces. The first line lacks a level and a map file, and the third has an unknown option after
  // --help; neither is reported once help is asked for.
  for (const Args& args : {Args{"elev", "-h"}, Args{"normals", "--help"}, Args{"replace", "/b", "--help", "--bogus"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    const SubcommandParse parse = ParseSubcommandLine(args);
    EXPECT_TRUE(parse.help);
    EXPECT_EQ(parse.fault, SubcommandFault::None);
  }
  // An option in front of it is read first.
  EXPECT_EQ(ParseSubcommandLine(Args{"elev", "--bogus", "--help"}).fault, SubcommandFault::UnknownOption);
  // "--help" after "--" is an operand.
  EXPECT_FALSE(ParseSubcommandLine(Args{"update", "--", "--help"}).help);
}

TEST(SubcommandLine, UsageLinesSpellOutTheCommonOptions) {
  EXPECT_EQ(SubcommandUsage("normals"), "usage: meshmend normals [--theater DIR [--name NAME]] [--later-edition]");
  // Continuation lines are indented by 25 columns, the length of "usage: meshmend elevsave " with
  // its final blank.
  EXPECT_EQ(SubcommandUsage("elevsave"),
            "usage: meshmend elevsave (--level N | --levels 0-N) [--min M] [--max METRES]\n"
            "                         [--lat DEG] [--lon DEG] [--resampling METHOD]\n"
            "                         [--theater DIR [--name NAME]] [--later-edition]\n"
            "                         MAPFILE SAVEFILE");
  const std::string help = SubcommandHelp("replace");
  // Searching backwards from position 0 can match only at the start, so this is a starts-with
  // test. The added line break makes sure the usage ends there and does not run on.
  EXPECT_EQ(help.rfind(SubcommandUsage("replace") + "\n", 0), 0u) << help;
  EXPECT_NE(help.find("--level N"), std::string::npos);
  EXPECT_EQ(help.find("--levels"), std::string::npos) << help;  // not an option of replace
  EXPECT_EQ(help.back(), '\n');
}

// A usage too long for an 80-column terminal breaks between its groups: each line at most
// 79 columns, each continuation under the first option, no bracket or "--level N" split,
// and the words those of the one line it was.
TEST(SubcommandLine, LongUsagesBreakBetweenTheirGroups) {
  // The breaks follow from the widths. For replace the line is 63 columns up to the theater group,
  // and a blank plus "[--later-edition]" would make 81, so that group moves down. For elevsave the
  // third line is 72 wide and " MAPFILE" would make 80, whereas under elev's smaller indent the
  // same words end at 76 and stay.
  const struct {
    const char* subcommand;
    std::vector<std::string> lines;  // each line's words after the indentation
  } cases[] = {
      {"normals", {"usage: meshmend normals [--theater DIR [--name NAME]] [--later-edition]"}},
      {"replace",
       {"usage: meshmend replace --level N [--theater DIR [--name NAME]]", "[--later-edition] BASE"}},
      {"update", {"usage: meshmend update [--theater DIR [--name NAME]] [--later-edition] FILE"}},
      {"elev",
       {"usage: meshmend elev (--level N | --levels 0-N) [--min M] [--max METRES]",
        "[--lat DEG] [--lon DEG] [--resampling METHOD]",
        "[--theater DIR [--name NAME]] [--later-edition] MAPFILE"}},
      {"elevsave",
       {"usage: meshmend elevsave (--level N | --levels 0-N) [--min M] [--max METRES]",
        "[--lat DEG] [--lon DEG] [--resampling METHOD]", "[--theater DIR [--name NAME]] [--later-edition]",
        "MAPFILE SAVEFILE"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subcommand);
    const std::string usage = SubcommandUsage(c.subcommand);
    // The 16 columns of "usage: meshmend ", the subcommand and one blank: 21 for elev, 25 for
    // elevsave.
    const std::string indent(std::string("usage: meshmend ").size() + std::string(c.subcommand).size() + 1, ' ');
    std::string want = c.lines.front();
    // Breaks go between lines only, so a usage ending in a line break would fail the comparison.
    for (std::size_t i = 1; i < c.lines.size(); ++i) want += "\n" + indent + c.lines[i];
    EXPECT_EQ(usage, want);
    std::size_t start = 0;
    // Walks the usage line by line. On the last one find gives npos, the largest size_t, which min
    // cuts to the text's size; start then becomes size + 1 and the loop ends.
    while (start <= usage.size()) {
      const std::size_t end = std::min(usage.find('\n', start), usage.size());
      EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
      start = end + 1;
    }
    // Its help starts with it whole.
    EXPECT_EQ(SubcommandHelp(c.subcommand).rfind(usage + "\n", 0), 0u);
  }
}

}  // namespace
}  // namespace elevtool
