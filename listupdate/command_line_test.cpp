/*
 * Pins how a command line is cut into edition, sign and theater line, and which box goes with each
 * refusal. Two table-driven tests give ParseCommandLine a fresh state and a recording message
 * sink, then compare the fields and the boxes it collected. The third covers what surrounds the
 * parse: joining argv without quotes, and recognising the help and version spellings.
 */
#include "listupdate/command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/recording.h"

namespace listupdate {
namespace {

using platform::MessageIcon;

struct Box {
  std::string caption;
  std::string text;
  MessageIcon icon;
};

// One command line with the full state expected after it. The fields are compared on refused lines
// too, so a row also fixes how far the parse got before it stopped.
struct Case {
  const char* commandLine;
  bool ok;
  const char* edition;
  const char* sign;
  const char* line;
  std::vector<Box> boxes;
};

// The trailing blanks belong to the message text and are compared exactly.
const Box kBadEdition{"Error", "Error in Commandline parameter: no TS or V4   ", MessageIcon::Error};
const Box kBadSign{"Error", "Error in Commandline parameter: no + or -    ", MessageIcon::Error};

TEST(ParseCommandline, TableOfCommandLines) {
  const Case cases[] = {
      {"ts + My Theater", true, "TS", "+", "My Theater", {}},
      {"V4  -  X Y Z", true, "V4", "-", "X Y Z", {}},
      {"  V4 - X Y Z  ", true, "V4", "-", "X Y Z", {}},
      {"TS + a line with  inner  blanks ", true, "TS", "+", "a line with  inner  blanks", {}},
      // At most (length - 4) characters after the sign: one cut when the sign is at 3.
      {"TS+abc", true, "TS", "+", "ab", {}},
      {"TS-abcd", true, "TS", "-", "abc", {}},
      {"TS  +abc", true, "TS", "+", "abc", {}},
      {"TS +", true, "TS", "+", "", {}},
      {"v4 - -x", true, "V4", "-", "-x", {}},
      {"TS + ver+sion", true, "TS", "+", "ver+sion", {}},
      {"TS + version", true, "TS", "+", "version",
       {{"1.0.2.1", "Version 1.0.2.1    ", MessageIcon::Information}}},
      {"TS + Version", true, "TS", "+", "Version", {}},  // exact comparison
      // The edition test comes first: no sign makes the whole line the token.
      {"XX + line", false, "XX", "", "", {kBadEdition}},
      {"TS line", false, "TS LINE", "", "", {kBadEdition}},
      {"", false, "", "", "", {kBadEdition}},
      {"+TS", false, "", "", "", {kBadEdition}},
      {"T S + x", false, "T S", "", "", {kBadEdition}},
      {"TS", false, "TS", "", "", {kBadSign}},
      {" v4  ", false, "V4", "", "", {kBadSign}},
  };
  // Rows can be traced by length: "TS+abc" has 6 characters, so at most 2 are taken after the sign
  // and "ab" is left, while "TS  +abc" has 8, which allows 4 and keeps "abc" whole.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("command line [") + c.commandLine + "]");
    UpdaterState state;
    state.command_line = c.commandLine;
    platform::RecordingMessages messages;
    EXPECT_EQ(ParseCommandLine(state, messages), c.ok);
    // The edition is stored in upper case before it is tested, so a refused line still leaves its
    // token here, such as "TS LINE" for "TS line".
    EXPECT_EQ(state.edition, c.edition);
    // "XX + line" expects an empty sign although it holds a "+": the edition check returns before
    // action_sign is set.
    EXPECT_EQ(state.action_sign, c.sign);
    EXPECT_EQ(state.theater_line, c.line);
    // The loop below indexes `shown` by the expected count, so a differing count has to end the
    // test here.
    ASSERT_EQ(messages.shown.size(), c.boxes.size());
    for (size_t i = 0; i < c.boxes.size(); ++i) {
      EXPECT_EQ(messages.shown[i].caption, c.boxes[i].caption);
      EXPECT_EQ(messages.shown[i].text, c.boxes[i].text);
      EXPECT_EQ(messages.shown[i].icon, c.boxes[i].icon);
    }
  }
}

// Each of these would otherwise end in a run-time fault or in several list lines.
TEST(ParseCommandline, RefusesWhatCannotBeALine) {
  const struct {
    const char* commandLine;
    const char* text;
  } cases[] = {
      {"TS+", "Error in Commandline parameter: no theater line after the + or -"},
      {"v4-", "Error in Commandline parameter: no theater line after the + or -"},
      {"TS + two\nlines", "Error in Commandline parameter: the theater line holds a line break"},
      {"TS - two\rlines", "Error in Commandline parameter: the theater line holds a line break"},
      {"TS + line\n", "Error in Commandline parameter: the theater line holds a line break"},
  };
  // In "TS + line\n" the break stands at the very end and is still found, because TrimBlanks
  // strips spaces and nothing else.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    UpdaterState state;
    state.command_line = c.commandLine;
    platform::RecordingMessages messages;
    EXPECT_FALSE(ParseCommandLine(state, messages));
    // Exactly one box: a refusal returns at once, so no later check adds a second message.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].text, c.text);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Error);
  }
}

TEST(CommandLineText, JoinsArgumentsAndKnowsTheHelpAndVersionWords) {
  const char* argv[] = {"/usr/bin/rosterfix", "TS", "+", "My", "Theater"};
  EXPECT_EQ(platform::JoinCommandLine(5, argv, kArgumentQuoting), "TS + My Theater");
  const char* quoted[] = {"rosterfix", "V4  -  X Y Z"};
  // Blanks inside a single argument survive the join; the parser trims the outer ones later.
  EXPECT_EQ(platform::JoinCommandLine(2, quoted, kArgumentQuoting), "V4  -  X Y Z");
  // A count of 1 leaves just the program name, which is not part of the line, so the result is
  // empty.
  EXPECT_EQ(platform::JoinCommandLine(1, argv, kArgumentQuoting), "");
  // An argument holding a blank gets no quotes: they would be part of the theater line.
  const char* blank[] = {"rosterfix", "TS", "+", "My Theater"};
  EXPECT_EQ(platform::JoinCommandLine(4, blank, kArgumentQuoting), "TS + My Theater");

  for (const char* help : {"--help", "-help", "/help", "-h", "/h", "-?", "/?"}) {
    EXPECT_TRUE(FindOwnWords(help).help) << help;
    EXPECT_FALSE(FindOwnWords(help).version) << help;
  }
  // The match takes the whole line in its exact case, so a trailing blank, a capital or a leading
  // "TS + " is enough to miss.
  for (const char* other : {"-H", "--help ", "TS + --help", "", "-", "--h", "?", "help", "--version"})
    EXPECT_FALSE(FindOwnWords(other).help) << other;
  for (const char* version : {"--version", "-version", "/version"}) EXPECT_TRUE(FindOwnWords(version).version) << version;
  // There is no short form for version: "-v" and "/v" are not recognised, unlike "-h" and "/h" for
  // help.
  for (const char* other : {"version", "TS + version", "--Version", "--version ", "-v", "/v", "--help"})
    EXPECT_FALSE(FindOwnWords(other).version) << other;
}

}  // namespace
}  // namespace listupdate
