/*
 * Checks LineColumns on single strings, then LinesWiderThan on one text whose long lines measure
 * exactly 79 or 80 columns.
 */
#include "platform/testing/line_width.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {
namespace {

TEST(LineWidth, CountsCharactersNotBytes) {
  const struct {
    std::string line;
    std::size_t columns;
  } cases[] = {
      {"", 0},
      {"usage: tool", 11},
      {"\xC3\xA9t\xC3\xA9", 3},            // two-byte sequences
      {"\xE2\x80\x94 dash", 6},            // a three-byte one
      {"\xF0\x9F\x97\xBA map", 5},         // a four-byte one
      {std::string(79, 'x'), 79},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LineColumns(c.line), c.columns);
  }
}

TEST(LineWidth, NamesEachLineWiderThanTheLimit) {
  const std::string eighty(80, 'a');
  const std::string accented = std::string(78, 'b') + "\xC3\xA9";  // 79 characters, 80 bytes
  // Were the '\r' counted, the line of 79 c's would measure 80 and be named too; the last line has
  // no '\n', so it is measured before the loop breaks at npos.
  const std::string text = "short\n" + eighty + "\r\n" + accented + "\n" + std::string(79, 'c') + "\r\n" + eighty;
  EXPECT_EQ(LinesWiderThan(text, 79), (std::vector<std::string>{"80: " + eighty, "80: " + eighty}));
  // A line exactly as wide as the limit is not named: 80 > 80 is false.
  EXPECT_EQ(LinesWiderThan(text, 80), std::vector<std::string>{});
  EXPECT_EQ(LinesWiderThan("", 0), std::vector<std::string>{});
}

}  // namespace
}  // namespace testing_support
