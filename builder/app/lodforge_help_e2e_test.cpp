// Every text lodforge prints about its own usage fits an 80-column terminal: its help in
// each spelling, the usage the console prints without /auto and the hint of a refused
// option. A line of 80 columns or more would wrap mid-word.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/testing/lodforge_run.h"
#include "platform/testing/line_width.h"
#include "platform/text_util.h"

namespace lodforge {
namespace {

using namespace lodforge_testing;
using testing_support::TempDir;

TEST(LodforgeHelp, EveryUsageTextFitsEightyColumns) {
  TempDir temp;
  const std::string prefix = temp / "wine";
  const std::string dir = MakeFixture(temp / "theater", 2);
  const std::string usage(kUsage);
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-help"}, 0, usage, ""},
      {{"/help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"/h"}, 0, usage, ""},
      {{"-?"}, 0, usage, ""},
      {{"/?"}, 0, usage, ""},
      {{"/HELP", dir}, 0, usage, ""},
      // The console without /auto: the reason, then the usage.
      {{dir}, 2, "", std::string(kConsoleNeedsAuto) + "\n" + usage},
      {{"/l3only"}, 2, "", std::string(kConsoleNeedsAuto) + "\n" + usage},
      {{"/auto", "/bogus", dir}, 2, "",
       platform::FormatText(kUnknownOption, {"/bogus"}) + "\n" + std::string(kUsageHint) + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramRun run = RunLodforge(c.args, prefix);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(testing_support::LinesWiderThan(run.out, 79), std::vector<std::string>{}) << run.out;
    EXPECT_EQ(testing_support::LinesWiderThan(run.err, 79), std::vector<std::string>{}) << run.err;
  }
}

}  // namespace
}  // namespace lodforge
