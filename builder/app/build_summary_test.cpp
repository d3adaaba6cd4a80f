/*
 * Compares whole summary lines with literal text, so a change to any of the texts or to the way
 * they are joined shows up here.
 */
#include "builder/app/build_summary.h"

#include <gtest/gtest.h>

#include <string>

namespace lodforge {
namespace {

TEST(BuildSummaryLine, SaysWhatTheBuildMadeOrThatItStopped) {
  struct Case {
    BuildSummary summary;
    std::string line;
  };
  // Covers each mix of the two level options; with both set, neither levels nor far tiles are
  // named. 0.06 s rounds up to 0.1, and the 99 tiles of a stopped build do not appear in its line.
  const Case cases[] = {
      {{true, false, false, 1234, "/t/Korea", 12.34}, "lodforge: built levels 1, 0, 3, 4, 5 and 1234 far tiles of /t/Korea in 12.3 s"},
      {{true, true, false, 7, "/t/Korea", 0.06}, "lodforge: built levels 3, 4, 5 and 7 far tiles of /t/Korea in 0.1 s"},
      {{true, false, true, 0, "/t/Korea", 3}, "lodforge: built levels 1, 0 of /t/Korea in 3.0 s"},
      {{true, true, true, 0, "/t/Korea", 0.01}, "lodforge: built no levels of /t/Korea in 0.0 s"},
      // A path is shown as it is, marks and all.
      {{true, true, false, 2, "/t/100%s %d", 1.26}, "lodforge: built levels 3, 4, 5 and 2 far tiles of /t/100%s %d in 1.3 s"},
      {{false, false, false, 99, "/t/Korea", 0.44}, "lodforge: stopped after 0.4 s; /t/Korea is unchanged"},
      {{false, false, false, 0, "(no theater directory)", 0}, "lodforge: stopped after 0.0 s; (no theater directory) is unchanged"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildSummaryLine(c.summary), c.line);
}

}  // namespace
}  // namespace lodforge
