/*
 * Checks the two formatting helpers through tables of named rows, each holding an input and the
 * exact text expected back. A loop hands every row to the helper and compares the whole result.
 * SCOPED_TRACE adds the row's name to a failure, and because the checks are EXPECT, one failing
 * row does not keep the later ones from running. No row depends on another.
 */
#include "platform/text_util.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {
namespace {

// Rows with a NUL byte need the `sv` and `s` suffixes, which keep the literal's full length;
// without them "a\0%s" would be cut to "a".
TEST(FormatText, FillsTheMarksInOrderAndLeavesEverythingElse) {
  using namespace std::literals;
  struct Case {
    const char* name;
    std::string_view format;
    // The list only refers to an array that lives as long as its row, so use a Case in place and
    // do not copy it out of the test.
    std::initializer_list<std::string_view> values;
    std::string expected;
  } cases[] = {
      {"one text", "No map file %s", {"/t/terrain/theater.map"}, "No map file /t/terrain/theater.map"},
      {"a number, then a path", "Block %d of the level points outside its file\n%s", {"17", "/t/theater.l1"},
       "Block 17 of the level points outside its file\n/t/theater.l1"},
      {"many in order", "%s holds %s x %s blocks, but level %s", {"a", "1", "2", "3"},
       "a holds 1 x 2 blocks, but level 3"},
      {"a mark at the very start and end", "%s:%s", {"x", "y"}, "x:y"},
      {"a value holding the marks is not filled again", "Cannot open %s: %s.", {"/d/%s%d%", "%s"},
       "Cannot open /d/%s%d%: %s."},
      {"a value with any bytes", "T%s", {"\0\xff%\n"sv}, "T\0\xff%\n"s},
      {"an empty value", "[%s]", {""}, "[]"},
      {"a mark without a value stays", "%d of %d", {"3"}, "3 of %d"},
      {"values beyond the marks are dropped", "Textures: %d", {"4", "5"}, "Textures: 4"},
      {"other percent signs stay", "100% %x %% %", {"v"}, "100% %x %% %"},
      {"a doubled percent before a mark", "%%s", {"v"}, "%v"},
      {"no marks", "Cant read L2 file", {"v"}, "Cant read L2 file"},
      {"a template with a NUL byte", "a\0%s"sv, {"b"}, "a\0b"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatText(c.format, c.values), c.expected);
  }
}

// In "abcdef\n\tx\tz" the newline restarts the count, so the first tab gives 8 blanks; x then
// stands in column 8 and the second tab gives 7, putting z in column 16.
TEST(ExpandTabs, BlanksToTheNextStopOfEachLine) {
  struct Case {
    const char* name;
    std::string_view text;
    int tabWidth;
    std::string expected;
  } cases[] = {
      {"a tab at the start fills a whole stop", "\tx", 8, "        x"},
      {"two tabs", "\t\tx", 8, std::string(16, ' ') + "x"},
      {"a tab after text goes to the next stop", "abc\tx", 8, "abc     x"},
      {"a tab right on a stop still moves a whole stop", "abcdefgh\tx", 8, "abcdefgh        x"},
      {"a tab one before a stop gives one blank", "abcdefg\tx", 8, "abcdefg x"},
      {"each line counts from its own start", "abcdef\n\tx\tz", 8, "abcdef\n        x       z"},
      {"a trailing tab", "ab\t", 4, "ab  "},
      {"other stops", "a\tb\tc", 3, "a  b  c"},
      {"a UTF-8 character is one column", "\xc3\xa9\tx", 8, "\xc3\xa9       x"},
      {"no tabs, bytes unchanged", "~ <\">[path\\DEDfilename]<\">", 8, "~ <\">[path\\DEDfilename]<\">"},
      {"empty", "", 8, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExpandTabs(c.text, c.tabWidth), c.expected);
  }
}

}  // namespace
}  // namespace platform
