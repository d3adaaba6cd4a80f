#include "platform/text_util.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {
namespace {

TEST(FormatText, FillsTheMarksInOrderAndLeavesEverythingElse) {
  using namespace std::literals;
  struct Case {
    const char* name;
    std::string_view format;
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

}  // namespace
}  // namespace platform
