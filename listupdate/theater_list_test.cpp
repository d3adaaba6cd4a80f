#include "listupdate/theater_list.h"

#include <gtest/gtest.h>

namespace listupdate {
namespace {

using Lines = std::vector<std::string_view>;

TEST(SplitListLines, CarriageReturnEndsALine) {
  const struct {
    std::string_view bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},                    // CR alone ends a line too
      {"a\r\nlast", {"a", "last"}},             // last line without a line end
      {"x\r\r\n", {"x", ""}},                   // the CR CR LF line: one empty line
      {"a\r\n\r\nb", {"a", "", "b"}},
      {"a\nb\n", {"a\nb\n"}},                   // a lone LF is part of the line
      {"a\r\n\nb", {"a", "\nb"}},               // only the LF right after the CR is skipped
      {std::string_view("n\0l\r\n", 5), {std::string_view("n\0l", 3)}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitListLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

TEST(TheaterListBytes, LineEndsMatchAndShortLines) {
  EXPECT_TRUE(EndsWithLineEnd(""));
  EXPECT_TRUE(EndsWithLineEnd("a\r\n"));
  EXPECT_TRUE(EndsWithLineEnd("a\r"));
  EXPECT_FALSE(EndsWithLineEnd("a"));
  EXPECT_FALSE(EndsWithLineEnd("a\n"));
  EXPECT_FALSE(EndsWithLineEnd("\n"));

  EXPECT_TRUE(LineMatches("KOREA Theater", "korea theater"));
  EXPECT_FALSE(LineMatches("Korea ", "Korea"));  // list lines are not trimmed
  EXPECT_FALSE(LineMatches(" Korea", "Korea"));

  EXPECT_TRUE(IsShortLine(""));
  EXPECT_TRUE(IsShortLine("ab"));
  EXPECT_FALSE(IsShortLine("abc"));
  EXPECT_FALSE(IsShortLine("   "));  // blanks count
}

// The bytes of each edit, before the cleaning that always follows.
TEST(TheaterListBytes, EditsWriteCrLfAndTheCarriageReturnLine) {
  EXPECT_EQ(ListWithLineAdded("Korea\r\n", "Balkans"), "Korea\r\nBalkans\r\n\r\r\n");
  EXPECT_EQ(ListWithLineAdded("", "Balkans"), "Balkans\r\n\r\r\n");
  EXPECT_EQ(ListWithLineAdded("Korea", "Balkans"), "Korea\r\nBalkans\r\n\r\r\n");
  EXPECT_EQ(ListWithLineAdded("Korea\n", "Balkans"), "Korea\n\r\nBalkans\r\n\r\r\n");
  EXPECT_EQ(ListWithLineAdded("a\rKOREA", "korea"), std::nullopt);

  EXPECT_EQ(ListWithLineRemoved("Korea\rab\nBalkans\r\nkorea\r\n", "Korea"), "ab\nBalkans\r\n\r\r\n");
  EXPECT_EQ(ListWithLineRemoved("", "Korea"), "\r\r\n");
  EXPECT_EQ(CleanedList("Korea\r\n\r\r\nab\rBalkans"), "Korea\r\nBalkans\r\n");
}

}  // namespace
}  // namespace listupdate
