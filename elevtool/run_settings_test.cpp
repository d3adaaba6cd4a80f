/*
 * Feeds command lines to the meshmend grammar and compares what the parser makes of them with
 * settings built by hand. Tests of accepted lines, and of the stops that are no refusals, hold
 * tables of LineCase that Check runs through ParseCommandLine, so a table row states just what
 * differs from a default RunSettings. Refusals have a table of their own, because there the named
 * word and the value's position matter rather than the settings. Later tests go one step out on
 * either side: arguments joined into a line before parsing, help and version words, and the boxes
 * and exit codes that ReadRunSettings makes of the result.
 */
#include "elevtool/run_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "elevtool/elevtool_texts.h"
#include "elevtool/testing/same_settings.h"
#include "platform/testing/recording.h"

namespace elevtool {
namespace {

using testing_settings::ExpectSameSettings;

// One line and what parsing it must give. The defaults describe a line that reads no Elev value,
// needs no usage box and does not stop, so rows of the other directives can leave the last three
// members out.
struct LineCase {
  std::string line;
  // May be null for a line that must leave the settings at their defaults; Check tests for that
  // first, since calling an empty std::function throws.
  std::function<void(RunSettings&)> expect;  // changes from the defaults
  // Counts the level too, so "Elev=2 0 3000" reads 3; an edition marker among the values is not
  // counted.
  int valuesRead = 0;
  bool usage = false;
  CommandLineStop stop = CommandLineStop::None;
};

// The wanted settings start as a fresh RunSettings and get the row's changes, so a parser that
// sets something the row does not mention is caught as well. Neither badLevel nor badWord is
// compared here.
void Check(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE("line: " + c.line);
    CommandLineParse parse = ParseCommandLine(c.line);
    RunSettings want;
    if (c.expect) c.expect(want);
    ExpectSameSettings(parse.settings, want);
    EXPECT_EQ(parse.elevValuesRead, c.valuesRead);
    EXPECT_EQ(parse.bmpUsageNeeded, c.usage);
    EXPECT_EQ(parse.stop, c.stop);
  }
}

// Blank lines hold no words and no "~", so the parser returns with defaults and no stop: a run
// without a directive is valid.
TEST(CommandLine, NormalsRuns) {
  Check({
      {"", nullptr},
      {"   ", nullptr},
      {" ~Update", [](RunSettings& s) { s.updateMode = true; }},  // an empty argument in front
  });
}

// A line the grammar does not wholly understand runs nothing: each refusal names the word.
TEST(CommandLine, LinesNotWhollyUnderstoodAreRefusedNamingTheWord) {
  // The member value is the position of the bad value after the level, 1 to 4, and stays 0 for the
  // other refusals. The word expected depends on where the level stands: "~Elev=x" is named with
  // its directive as nothing parts the two, "~Elev= 2x" gives "2x" alone. With quotes in between
  // LevelAfter finds no text at all, and the parser falls back on the first value.
  const struct {
    std::string line;
    CommandLineStop stop;
    std::string word;
    int value = 0;
  } cases[] = {
      {"~Elve=2 0 3000 ~f.ded", CommandLineStop::UnknownDirective, "~Elve=2"},
      {"~Unknown ~C:\\x", CommandLineStop::UnknownDirective, "~Unknown"},
      {"~Repl=2 ~C:\\x", CommandLineStop::UnknownDirective, "~Repl=2"},  // shorter than the keyword
      {"no directive at all", CommandLineStop::UnknownWord, "no"},
      {"--version", CommandLineStop::UnknownWord, "--version"},  // the program's own words come first
      {"-x ~Update ~s.dat", CommandLineStop::UnknownWord, "-x"},
      {"$TX", CommandLineStop::UnknownWord, "$TX"},
      {"$ $TW", CommandLineStop::UnknownWord, "$"},
      {"~Elev ~C:\\maps\\area.ded", CommandLineStop::NoLevel, "~Elev"},  // no "="
      {"~Elev= ~C:\\maps\\area.ded", CommandLineStop::NoLevel, "~Elev="},
      {"~ElevSave ~a ~b", CommandLineStop::NoLevel, "~ElevSave"},
      {"~Elev=abc ~f.ded", CommandLineStop::BadLevel, "~Elev=abc"},
      {"~Elev=x 0 3000 ~C:\\maps\\area.ded", CommandLineStop::BadLevel, "~Elev=x"},
      {"~Elev= 2x ~f.ded", CommandLineStop::BadLevel, "2x"},
      {"~Elev= \"\" 2x ~f.ded", CommandLineStop::BadLevel, "2x"},  // quotes before the level
      {"~Replace=two ~C:\\x", CommandLineStop::BadLevel, "~Replace=two"},
      {"~Replace ~C:\\a=b\\theater", CommandLineStop::BadLevel, "~C:\\a=b\\theater"},  // the first "=" counts
      {"~Elev=2 abc ~f.ded", CommandLineStop::BadValue, "abc", 1},
      {"~Elev=2 7 x 1 ~C:\\m.ded", CommandLineStop::BadValue, "x", 2},
      {"~Elev=2 -7 1e3 ~m.ded", CommandLineStop::BadValue, "1e3", 2},       // %d stopped inside it
      {"~Elev=1 99999999999 ~m.ded", CommandLineStop::BadValue, "99999999999", 1},  // beyond int32
      {"~Elev=2 0 3000 36,5 ~m.ded", CommandLineStop::BadValue, "36,5", 3},
      {"~Elev=2 0 3000 36.5 nan ~m.ded", CommandLineStop::BadValue, "nan", 4},
      {"~Elev=2 0 x", CommandLineStop::BadValue, "x", 2},  // before the missing map file
      {"~Elev=2 0 3000 36.5 127 9 ~m.ded", CommandLineStop::TooManyValues, "9"},
  };
  // The settings are not compared, since a refusal can leave them half filled: "~Elev=2 7 x 1" has
  // already stored level 2 and minimum 7 when "x" is refused, though elevationMode is still false.
  for (const auto& c : cases) {
    SCOPED_TRACE("line: " + c.line);
    CommandLineParse parse = ParseCommandLine(c.line);
    EXPECT_EQ(parse.stop, c.stop);
    // IsRefusal goes by the order of the enumerators, UnknownWord and those after it. A new stop
    // has to be placed on the right side of that one.
    EXPECT_TRUE(IsRefusal(parse.stop));
    EXPECT_EQ(parse.badWord, c.word);
    EXPECT_EQ(parse.badValue, c.value);
  }
}

// Three ways to a level: no "=" keeps the default 0, a bare "=" means 2, and a number is taken as
// written. The range is checked last, after the path has been read, which is why the rows for 9
// and -1 still expect userFile and the level as given.
TEST(CommandLine, Replace) {
  Check({
      {"~Replace ~C:\\work\\terrain\\theater",
       [](RunSettings& s) { s.replaceMode = true; s.userFile = "C:\\work\\terrain\\theater"; }},
      {"~Replace= ~C:\\work\\terrain\\theater",
       [](RunSettings& s) { s.replaceMode = true; s.currentLevel = 2; s.userFile = "C:\\work\\terrain\\theater"; }},
      {"~Replace=4 ~C:\\work\\terrain\\theater",
       [](RunSettings& s) { s.replaceMode = true; s.currentLevel = 4; s.userFile = "C:\\work\\terrain\\theater"; }},
      {"~REPLACEMENT=1 ~x", [](RunSettings& s) { s.replaceMode = true; s.currentLevel = 1; s.userFile = "x"; }},
      // Quoted: closing quote and extension go; unquoted: taken as it stands.
      {"~Replace=2 ~\"C:\\x\\theater.l2\"",
       [](RunSettings& s) { s.replaceMode = true; s.currentLevel = 2; s.userFile = "C:\\x\\theater"; }},
      {"~Replace=2 ~C:\\x\\theater.l2",
       [](RunSettings& s) { s.replaceMode = true; s.currentLevel = 2; s.userFile = "C:\\x\\theater.l2"; }},
      // A dot in a directory name is no extension.
      {"~Replace=2 ~\"C:\\my.dir\\theater\"",
       [](RunSettings& s) { s.replaceMode = true; s.currentLevel = 2; s.userFile = "C:\\my.dir\\theater"; }},
      // Only the directive's own "~": no path.
      {"~Replace=3", [](RunSettings& s) { s.replaceMode = true; s.currentLevel = 3; }},
      {"~Replace=9 ~C:\\x",
       [](RunSettings& s) { s.replaceMode = true; s.currentLevel = 9; s.userFile = "C:\\x"; }, 0, false,
       CommandLineStop::LevelOutOfRange},
      {"~Replace=-1 ~C:\\x",
       [](RunSettings& s) { s.replaceMode = true; s.currentLevel = -1; s.userFile = "C:\\x"; }, 0, false,
       CommandLineStop::LevelOutOfRange},
  });
}

// Shares TakeUserPath with Replace but keeps the extension, quoted or not. With the directive's
// own "~" as the last one on the line there is no path, and userFile stays empty.
TEST(CommandLine, Update) {
  Check({
      {"~Update ~C:\\maps\\saved.dat", [](RunSettings& s) { s.updateMode = true; s.userFile = "C:\\maps\\saved.dat"; }},
      {"~update ~\"C:\\maps\\saved.dat\"",
       [](RunSettings& s) { s.updateMode = true; s.userFile = "C:\\maps\\saved.dat"; }},
      {"~Update ~saved.dat", [](RunSettings& s) { s.updateMode = true; s.userFile = "saved.dat"; }},
      {"~Update", [](RunSettings& s) { s.updateMode = true; }},
  });
}

// Rows with "0 3000" list neither limit because these equal the defaults. The mode is set before
// the files are looked for, and the map file is stored before the range is checked, so the stopped
// rows still expect what was read up to that point.
TEST(CommandLine, ElevationImport) {
  Check({
      {"~Elev=2 0 3000 ~C:\\maps\\area.ded",
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.mapFile = "C:\\maps\\area.ded"; }, 3},
      {"~Elev=2 0 3000 ~\"C:\\maps\\area.ded\"",
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.mapFile = "C:\\maps\\area.ded"; }, 3},
      {"~Elev=2 0 3000 ~ \"C:\\maps\\area.ded\"",  // blank then quote: both stepped over
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.mapFile = "C:\\maps\\area.ded"; }, 3},
      {"~Elev=2 0 3000 ~   area.ded",  // the third blank stays
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.mapFile = " area.ded"; }, 3},
      {"~Elev=2 ~C:\\maps\\area.ded",
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.mapFile = "C:\\maps\\area.ded"; }, 1},
      {"~Elev=1 -20 2500 36.5 127.25 ~C:\\m.ded",
       [](RunSettings& s) {
         // Latitude comes before longitude on the line: the fourth value, 36.5, goes to
         // originLatitude and the fifth, 127.25, to originLongitude. Both are exact in a float.
         s.elevationMode = true; s.currentLevel = 1; s.minElevation = -20; s.maxElevation = 2500;
         s.originLatitude = 36.5f; s.originLongitude = 127.25f; s.mapFile = "C:\\m.ded";
       }, 5},
      // The edition marker may stand among the values; a quote ends a value.
      {"~Elev=2 7 $TW 500\"~C:\\m.ded\"",
       [](RunSettings& s) {
         // "$TW" is skipped while the values are gathered, so 500 is the third value and becomes
         // the maximum. The quote after it ends the word; without that stop character WholeInt
         // would get 500 with a quote attached and refuse it.
         s.laterEdition = true; s.elevationMode = true; s.currentLevel = 2; s.minElevation = 7; s.maxElevation = 500;
         s.mapFile = "C:\\m.ded";
       }, 3},
      {"~Elev= 2 ~m.ded", [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.mapFile = "m.ded"; }, 1},
      // A negative level: levels 0 to its magnitude.
      {"~Elev=-3 0 3000 ~C:\\m.ded",
       [](RunSettings& s) {
         // Level -3 becomes lastLevel 3 with currentLevel back at 0, so the run covers 0 to 3. The
         // range check then looks at lastLevel, which is how -6 is found out of range.
         s.elevationMode = true; s.multiLevel = true; s.lastLevel = 3; s.mapFile = "C:\\m.ded";
       }, 3},
      {"~Elevation=0 ~m.ded", [](RunSettings& s) { s.elevationMode = true; s.mapFile = "m.ded"; }, 1},
      {"~Elev=2 0 3000", [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; }, 3, false,
       CommandLineStop::NoMapFile},
      {"~Elev=6 ~m.ded", [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 6; s.mapFile = "m.ded"; }, 1,
       false, CommandLineStop::LevelOutOfRange},
      {"~Elev=-6 ~m.ded",
       [](RunSettings& s) { s.elevationMode = true; s.multiLevel = true; s.lastLevel = 6; s.mapFile = "m.ded"; }, 1,
       false, CommandLineStop::LevelOutOfRange},
  });
}

// The extension matches by prefix and in any case, so "BMPX" counts as a BMP. The usage box is due
// only below five values, and it does not stop the line: the row with three expects it together
// with stop None.
TEST(CommandLine, BmpInputAndItsUsageBox) {
  Check({
      {"~Elev=2 0 3000 ~C:\\maps\\hires.bmp",
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.bmpInput = true; s.mapFile = "C:\\maps\\hires.bmp"; },
       3, true},
      {"~Elev=2 0 3000 36.5 127.0 ~C:\\maps\\hires.BMPX",
       [](RunSettings& s) {
         s.elevationMode = true; s.currentLevel = 2; s.bmpInput = true; s.originLatitude = 36.5f;
         s.originLongitude = 127.0f; s.mapFile = "C:\\maps\\hires.BMPX";
       }, 5, false},
      // The extension is what follows the last dot of the file name, not of a directory.
      {"~Elev=2 ~C:\\x.bmpfiles\\area.ded",
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.mapFile = "C:\\x.bmpfiles\\area.ded"; }, 1},
      {"~Elev=2 ~C:\\x.bmp\\area",
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.mapFile = "C:\\x.bmp\\area"; }, 1},
  });
}

// An unquoted map file runs to the next "~" less one character, the separating blank; a quoted one
// runs to its closing quote. NoSaveFile is returned before the map file is stored, so that row
// expects mapFile empty and bmpInput unset.
TEST(CommandLine, ElevationSave) {
  auto hires = [](RunSettings& s) {
    s.elevationMode = true; s.saveElevations = true; s.bmpInput = true;
    s.originLatitude = 36.5f; s.originLongitude = 127.0f;
    s.mapFile = "C:\\maps\\hires.bmp"; s.userFile = "C:\\maps\\saved.dat";
  };
  Check({
      {"~ElevSave=0 0 3000 36.5 127.0 ~C:\\maps\\hires.bmp ~C:\\maps\\saved.dat", hires, 5},
      {"~ElevSave=0 0 3000 36.5 127.0 ~\"C:\\maps\\hires.bmp\" ~\"C:\\maps\\saved.dat\"", hires, 5},
      {"~elevsave=0 0 3000 36.5 127.0 ~C:\\maps\\hires.bmp ~\"C:\\maps\\saved.dat\"", hires, 5},
      // A "~" inside a quoted map file (a short name) does not end it.
      {"~ElevSave=0 0 3000 36.5 127.0 ~\"C:\\PROGRA~1\\hires.bmp\" ~C:\\maps\\saved.dat",
       [&](RunSettings& s) { hires(s); s.mapFile = "C:\\PROGRA~1\\hires.bmp"; }, 5},
      {"~ElevSave=2 0 3000 ~C:\\a.ded ~C:\\s.dat",
       [](RunSettings& s) {
         s.elevationMode = true; s.saveElevations = true; s.currentLevel = 2; s.mapFile = "C:\\a.ded";
         s.userFile = "C:\\s.dat";
       }, 3},
      {"~ElevSave=0 0 3000 ~C:\\maps\\area.ded",
       [](RunSettings& s) { s.elevationMode = true; s.saveElevations = true; }, 3, false,
       CommandLineStop::NoSaveFile},
  });
}

// The "@" form is tried before any "~" and returns at once, so directives beside it change
// nothing. A quote anywhere after the first "@" ends the name: in the row with only the directory
// quoted, the name becomes "Korea @" and no "@" is left to start a directory.
TEST(CommandLine, TheaterOverride) {
  Check({
      {"@Korea @C:\\sim\\terrdata\\korea",
       [](RunSettings& s) { s.theaterOverride = true; s.theaterName = "Korea"; s.overrideDirectory = "C:\\sim\\terrdata\\korea"; }},
      {"@\"Korea\" @\"C:\\sim\\terrdata\\korea\"",
       [](RunSettings& s) { s.theaterOverride = true; s.theaterName = "Korea"; s.overrideDirectory = "C:\\sim\\terrdata\\korea"; }},
      // Unquoted name, quoted directory: the directory's quote ends the name.
      {"@Korea @\"C:\\sim\\terrdata\\korea\"",
       [](RunSettings& s) { s.theaterOverride = true; s.theaterName = "Korea @"; }},
      {"@Korea", [](RunSettings& s) { s.theaterOverride = true; s.theaterName = "Korea"; }},
      // "~" directives on the same line are not looked at.
      {"~Elev=2 ~a.ded @Korea @C:\\k",
       [](RunSettings& s) { s.theaterOverride = true; s.theaterName = "Korea"; s.overrideDirectory = "C:\\k"; }},
      {"@@C:\\k", [](RunSettings& s) { s.theaterOverride = true; s.overrideDirectory = "C:\\k"; }},
      {"@" + std::string(80, 'n'),
       [](RunSettings& s) { s.theaterOverride = true; s.theaterName = std::string(63, 'n'); }},
  });
}

// The marker is sought at the line's first "$", before either form is parsed, and is not cut out
// of the text. Behind a path it therefore sets laterEdition and also stays part of the path.
TEST(CommandLine, EditionMarker) {
  Check({
      {"$TW", [](RunSettings& s) { s.laterEdition = true; }},
      {"~Update ~C:\\s.dat $tw", [](RunSettings& s) { s.laterEdition = true; s.updateMode = true; s.userFile = "C:\\s.dat $tw"; }},
      {"@Korea @C:\\k $Tw",
       [](RunSettings& s) { s.laterEdition = true; s.theaterOverride = true; s.theaterName = "Korea"; s.overrideDirectory = "C:\\k $Tw"; }},
      {"$tW", [](RunSettings& s) { s.laterEdition = true; }},
      {"$TW ~Update ~s.dat", [](RunSettings& s) { s.laterEdition = true; s.updateMode = true; s.userFile = "s.dat"; }},
      {"~Update ~s.dat$TX", [](RunSettings& s) { s.updateMode = true; s.userFile = "s.dat$TX"; }},
  });
}

TEST(CommandLine, LineEndsAtANul) {
  // Joined from pieces because a single literal would be converted only up to its NUL, and the "b"
  // would not reach the parser.
  std::string line = std::string("~Update ~a") + '\0' + "b";
  Check({{line, [](RunSettings& s) { s.updateMode = true; s.userFile = "a"; }}});
}

TEST(CommandLine, ValuesFollowTheCConversions) {
  Check({
      // %d takes a sign and digits; %f takes exponents and hex.
      {"~Elev=+2 -7 +1000 ~m.ded",
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 2; s.minElevation = -7; s.maxElevation = 1000; s.mapFile = "m.ded"; },
       3},
      {"~Elev=1 0 3000 3.65e1 0x1.fcp6 ~m.ded",
       [](RunSettings& s) {
         // 3.65e1 is 36.5; 0x1.fcp6 is 1.984375 times 64, which is 127.
         s.elevationMode = true; s.currentLevel = 1; s.originLatitude = 36.5f; s.originLongitude = 127.0f; s.mapFile = "m.ded";
       }, 5},
      {"~Elev=1 -2147483648 ~m.ded",
       [](RunSettings& s) { s.elevationMode = true; s.currentLevel = 1; s.minElevation = INT32_MIN; s.mapFile = "m.ded"; }, 2},
  });
}

// A joined path with blanks comes out of the grammar whole: the quotes added for it are
// the grammar's quotes.
TEST(JoinCommandLine, QuotedPathsReachTheGrammarWhole) {
  // The lost ".l3" shows that quotes arrived with the path: Replace drops an extension only when
  // it finds one.
  const char* replace[] = {"meshmend", "~Replace=3", "~/my dir/theater.l3"};
  CommandLineParse r = ParseCommandLine(platform::JoinCommandLine(3, replace, kArgumentQuoting));
  EXPECT_TRUE(r.settings.replaceMode);
  EXPECT_EQ(r.settings.currentLevel, 3);
  EXPECT_EQ(r.settings.userFile, "/my dir/theater");

  // Two paths with blanks on one line: stop None means that both "~" were found, and neither
  // result may keep a quote.
  const char* save[] = {"meshmend", "~ElevSave=0", "0", "3000", "35", "124", "~/in put/a.bmp", "~/out put/s.dat"};
  CommandLineParse s = ParseCommandLine(platform::JoinCommandLine(8, save, kArgumentQuoting));
  EXPECT_EQ(s.stop, CommandLineStop::None);
  EXPECT_EQ(s.settings.mapFile, "/in put/a.bmp");
  EXPECT_EQ(s.settings.userFile, "/out put/s.dat");
  EXPECT_TRUE(s.settings.bmpInput);

  const char* over[] = {"meshmend", "@Korea", "@/sim/my korea"};
  CommandLineParse o = ParseCommandLine(platform::JoinCommandLine(3, over, kArgumentQuoting));
  EXPECT_EQ(o.settings.overrideDirectory, "/sim/my korea");
}

// Help and version are the words in front of the grammar's first "~" or "@".
TEST(FindOwnWords, HelpAndVersionSpellingsInFrontOfTheDirective) {
  // Words are matched whole, so "/?x" and "--helps" are no requests. A line that begins with "~"
  // or "@" has no words in front of it, whatever its paths contain.
  const struct {
    const char* line;
    bool help, version;
  } cases[] = {
      {"--help", true, false}, {"-help", true, false}, {"/HELP", true, false}, {"-h", true, false},
      {"/h", true, false},     {"-?", true, false},    {"/?", true, false},    {" -H ", true, false},
      {"--version", false, true}, {"-Version", false, true}, {"/version", false, true},
      {"--help --version", true, true},
      {"--help ~Update ~s.dat", true, false},
      {"", false, false}, {"/?x", false, false}, {"--helps", false, false}, {"-v", false, false},
      {"~Replace=2 ~/-h", false, false}, {"~Update ~--version", false, false}, {"@-h @/x", false, false},
  };
  for (const auto& c : cases) {
    platform::OwnRequests own = FindOwnWords(c.line);
    EXPECT_EQ(own.help, c.help) << c.line;
    EXPECT_EQ(own.version, c.version) << c.line;
  }
}

TEST(StartupSettings, MessagesAndExitCodes) {
  // The boxes expected, in order; an empty list means that none may appear.
  struct Case {
    std::string line;
    bool proceed;
    std::vector<platform::RecordedMessage> shown;
  };
  std::vector<Case> cases = {
      {"~Elev=2 ~C:\\m.ded", true, {}},
      {"~Elev=2 0 3000 ~C:\\m.bmp", true,
       {{"Missing arguments for BMP conversion", std::string(texts::kElevUsage), platform::MessageIcon::Error,
         platform::MessageButtons::Ok, platform::MessageText::Preformatted}}},
      {"~Elev=2 0 3000", false,
       {{"Error", "No map file specified", platform::MessageIcon::None, platform::MessageButtons::Ok}}},
      {"~ElevSave=0 0 3000 ~C:\\m.ded", false,
       {{"Error", "No save data file specified", platform::MessageIcon::None, platform::MessageButtons::Ok}}},
      {"~Elev=-7 ~C:\\m.bmp", false,
       {{"Invalid level", "Level -7 is outside the levels 0 to 5.", platform::MessageIcon::Error,
         platform::MessageButtons::Ok}}},
      {"~Elev=2 abc ~C:\\m.ded", false,
       {{"meshmend", "\"abc\" is not a whole number for MIN; nothing was done", platform::MessageIcon::Error,
         platform::MessageButtons::Ok}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    platform::RecordingMessages messages;
    // "~Elev=-7" with a BMP would also qualify for the usage box, but a stop returns before that
    // box is shown, so one message is expected. It names -7, the level as written, not the 7 kept
    // in lastLevel.
    StartupSettings start = ReadRunSettings(c.line, messages);
    EXPECT_EQ(start.proceed, c.proceed);
    if (!c.proceed) {
      // A refusal ends with 2, the other stops with 1. Parsing the line again tells which applies,
      // so the table needs no column for it.
      EXPECT_EQ(start.exitCode, IsRefusal(ParseCommandLine(c.line).stop) ? 2 : 1);
    }
    // Has to be an ASSERT: the loop below indexes both lists by the expected size.
    ASSERT_EQ(messages.shown.size(), c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(messages.shown[i].caption, c.shown[i].caption);
      EXPECT_EQ(messages.shown[i].text, c.shown[i].text);
      EXPECT_EQ(messages.shown[i].icon, c.shown[i].icon);
      EXPECT_EQ(messages.shown[i].buttons, c.shown[i].buttons);
      EXPECT_EQ(messages.shown[i].style, c.shown[i].style);
    }
  }
}

// The usage-box case above takes its text from the same constant and would pass after any edit to
// it; this comparison with a literal would not.
TEST(StartupSettings, UsageTextIsExact) {
  // Byte for byte: tabs, line breaks, quotes and the one backslash.
  EXPECT_EQ(texts::kElevUsage,
            "\t\t// format:  ~Elev=<->[LOD level (0-5)] [minElev - not below(meters)] [maxElev - for map(meters)]"
            "\n\t\t\t\t[SW latitude (dec.deg.)] [SW longitude (dec.deg.)]\n\t\t\t\t~ <\">[path\\DEDfilename]<\"> "
            "\t(MultiGen DED file or BMP)");
}

}  // namespace
}  // namespace elevtool
