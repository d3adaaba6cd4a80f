/*
 * Runs the path functions over tables of cases, passing the style explicitly so that POSIX and
 * Windows rules are both checked on whichever system runs the tests. A failed EXPECT_EQ does not
 * end the loop, so one run reports all the rows that fail. The splitting table checks
 * LastSeparator and DirectoryOf on the same path, because the second cuts at the position the
 * first finds.
 */
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform {
namespace {

// Tells the styles apart by their separator alone, which is enough for labelling the two constants
// used in the tables.
const char* StyleName(const PathStyle& style) { return style.separator == '\\' ? "windows" : "posix"; }

TEST(PathText, SeparatorsOfEachStyle) {
  struct Case {
    PathStyle style;
    char c;
    bool separator;
  } cases[] = {
      {kPosixPaths, '/', true},    {kPosixPaths, '\\', false},  {kPosixPaths, ':', false},
      {kWindowsPaths, '/', true},  {kWindowsPaths, '\\', true}, {kWindowsPaths, ':', false},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, since the expectation below reads the same for each of them.
    SCOPED_TRACE(testing::Message() << StyleName(c.style) << " '" << c.c << "'");
    EXPECT_EQ(IsPathSeparator(c.c, c.style), c.separator);
  }
#ifdef _WIN32
  // Fixed at compile time by kNativePaths, so unlike the table this can check just the building
  // system's value.
  EXPECT_EQ(kPathSeparator, '\\');
#else
  EXPECT_EQ(kPathSeparator, '/');
#endif
}

TEST(PathText, JoinsWithTheStylesSeparator) {
  struct Case {
    PathStyle style;
    std::string_view dir, relative;
    // `ifMissing` is JoinPath's result and `always` JoinPathAlways'. They differ when `dir` is
    // empty or already ends in a separator: POSIX "t/" gives "t/terrain/theater.map" and
    // "t//terrain/theater.map".
    std::string ifMissing, always;
  } cases[] = {
      {kPosixPaths, "t", "terrain/theater.map", "t/terrain/theater.map", "t/terrain/theater.map"},
      {kPosixPaths, "t/", "terrain/theater.map", "t/terrain/theater.map", "t//terrain/theater.map"},
      {kPosixPaths, "", "terrain/theater.map", "terrain/theater.map", "/terrain/theater.map"},
      {kPosixPaths, "/", "theater.lst", "/theater.lst", "//theater.lst"},
      // A backslash is a name's own byte on POSIX, never a separator.
      {kPosixPaths, "t\\", "texture/texture.zip", "t\\/texture/texture.zip", "t\\/texture/texture.zip"},
      {kWindowsPaths, "C:\\Sim\\terrdata\\korea", "terrain/theater.map", "C:\\Sim\\terrdata\\korea\\terrain\\theater.map",
       "C:\\Sim\\terrdata\\korea\\terrain\\theater.map"},
      {kWindowsPaths, "t\\", "terrain/theater.map", "t\\terrain\\theater.map", "t\\\\terrain\\theater.map"},
      {kWindowsPaths, "t/", "texture/texture.zip", "t/texture\\texture.zip", "t/\\texture\\texture.zip"},
      {kWindowsPaths, "", "terrain/theater.map", "terrain\\theater.map", "\\terrain\\theater.map"},
      {kWindowsPaths, "C:\\", "theater.lst", "C:\\theater.lst", "C:\\\\theater.lst"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << StyleName(c.style) << " \"" << c.dir << "\" + \"" << c.relative << '"');
    EXPECT_EQ(JoinPath(c.dir, c.relative, c.style), c.ifMissing);
    EXPECT_EQ(JoinPathAlways(c.dir, c.relative, c.style), c.always);
  }
}

TEST(PathText, SplitsAtAnySeparatorTheStyleAccepts) {
  struct Case {
    PathStyle style;
    std::string_view path;
    std::size_t last;
    // With the separator at 2, "C:\theater.lst" keeps three characters as a drive root, while
    // "ab\theater.lst" has no ':' at 1 and gives "ab". POSIX has no drive roots, so
    // "C:/theater.lst" gives "C:".
    std::string directory;
  } cases[] = {
      {kPosixPaths, "/sim/theater.lst", 4, "/sim"},
      {kPosixPaths, "/theater.lst", 0, "/"},
      {kPosixPaths, "theater.lst", std::string_view::npos, "."},
      {kPosixPaths, "a/b/", 3, "a/b"},
      {kPosixPaths, "sim\\theater.lst", std::string_view::npos, "."},
      {kPosixPaths, "/sim\\x/theater.lst", 6, "/sim\\x"},
      {kPosixPaths, "C:/theater.lst", 2, "C:"},
      {kWindowsPaths, "C:\\Sim\\theater.lst", 6, "C:\\Sim"},
      {kWindowsPaths, "C:\\Sim/theater.lst", 6, "C:\\Sim"},
      {kWindowsPaths, "C:/Sim\\theater.lst", 6, "C:/Sim"},
      {kWindowsPaths, "C:\\theater.lst", 2, "C:\\"},
      {kWindowsPaths, "C:/theater.lst", 2, "C:/"},
      {kWindowsPaths, "\\theater.lst", 0, "\\"},
      {kWindowsPaths, "/theater.lst", 0, "/"},
      {kWindowsPaths, "theater.lst", std::string_view::npos, "."},
      {kWindowsPaths, "ab\\theater.lst", 2, "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << StyleName(c.style) << " \"" << c.path << '"');
    EXPECT_EQ(LastSeparator(c.path, c.style), c.last);
    EXPECT_EQ(DirectoryOf(c.path, c.style), c.directory);
  }
}

}  // namespace
}  // namespace platform
