#include "platform/progress_line.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(FitProgressLine, CutsTheTitleFirstThenShrinksTheBarAndKeepsPercentAndCounters) {
  struct Case {
    int columns;
    std::string title;
    int percent;
    std::string counters;
    std::string line;
  };
  const std::string normals = "Calculating L3 Normals - Tiles:";
  const Case cases[] = {
      // Room for everything.
      {200, "Generate Level 1 Terrain...", 40, "", "Generate Level 1 Terrain... [############..................]  40%"},
      {80, normals, 57, "  4194304", "Calculating L3 Normals - Tiles: [#################.............]  57%  4194304"},
      // The title gives way first, the bar keeps its cells.
      {75, normals, 57, "  4194304", "Calculating L3 Normals -... [#################.............]  57%  4194304"},
      // Down to its stub, then the bar shrinks.
      {60, normals, 57, "  4194304", "Calculating L3 Normal... [##########........]  57%  4194304"},
      {40, "Check Files", 100, "", "Check Files [####################] 100%"},
      // Too narrow for a bar: it goes, and the title takes what is left.
      {45, normals, 57, "  4194304", "Calculating L3 Normals - Ti...  57%  4194304"},
      {36, normals, 57, "  4194304", "Calculating L3 Nor...  57%  4194304"},
      // Only the percentage and the counters have room; then not even they.
      {29, "Generate Level 3 Terrain...", 100, "  Textures: 12  fbm: 345", "100%  Textures: 12  fbm: 345"},
      {20, "Generate Level 3 Terrain...", 100, "  Textures: 12  fbm: 345", "100%  Textures: 12 "},
      {1, "Check Files", 0, "", ""},
      // Out-of-range percentages are shown within 0..100.
      {80, "Pass", 130, "", "Pass [##############################] 100%"},
      {80, "Pass", -5, "", "Pass [..............................]   0%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " columns: " + c.title);
    EXPECT_EQ(FitProgressLine(c.title, c.percent, c.counters, c.columns), c.line);
  }
}

// Whatever the width, the line leaves the last column free (a terminal that wraps would
// leave a copy behind each redraw), and what fits of the percentage and counters is there.
TEST(FitProgressLine, NeverReachesTheLastColumn) {
  const std::string titles[] = {"", "Saving L5 Data - Sections:", std::string(300, 'T')};
  for (const std::string& title : titles) {
    for (int columns = 0; columns <= 400; ++columns) {
      SCOPED_TRACE(std::to_string(columns) + " columns, a title of " + std::to_string(title.size()));
      const std::string line = FitProgressLine(title, 42, "  261632", columns);
      ASSERT_LE(static_cast<int>(line.size()), std::max(columns - 1, 0));
      const std::string tail = " 42%  261632";
      if (columns - 1 >= static_cast<int>(tail.size()) + 1) {
        ASSERT_EQ(line.substr(line.size() - tail.size()), tail) << line;
      }
    }
  }
}

TEST(FitProgressLine, CutsATitleOnlyBetweenCharacters) {
  // Ten two-byte letters; 18 bytes of room leave 15 before the "...", which would fall
  // inside the eighth letter: it goes whole.
  std::string title;
  for (int i = 0; i < 10; ++i) title += "\xC3\xA9";
  std::string kept;
  for (int i = 0; i < 7; ++i) kept += "\xC3\xA9";
  EXPECT_EQ(FitProgressLine(title, 0, "", 24), kept + "...   0%");
}

}  // namespace
}  // namespace platform

TEST(ClearingRestOfLine, WipesWhatALongerLineLeftWithoutWrapping) {
  const struct {
    const char* line;
    int columns;
    platform::LineClearing how;
    std::string out;
  } cases[] = {
      {"Pass  40%", 80, platform::LineClearing::Escape, "Pass  40%\033[K"},
      {"Pass  40%", 12, platform::LineClearing::Spaces, "Pass  40%  "},
      {"Pass  40%", 10, platform::LineClearing::Spaces, "Pass  40%"},
      // Two-byte characters take one column each: padded by characters, not bytes.
      {"P\xC3\xA4ss 1%", 10, platform::LineClearing::Spaces, "P\xC3\xA4ss 1%  "},
      {"", 4, platform::LineClearing::Spaces, "   "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(platform::ClearingRestOfLine(c.line, c.columns, c.how), c.out);
  }
}
