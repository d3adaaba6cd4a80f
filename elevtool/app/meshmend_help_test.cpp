// Every text meshmend prints about its own usage fits an 80-column terminal: the program's
// help in each spelling, each subcommand's help and the usage a refused subcommand line
// ends with. A line of 80 columns or more would wrap mid-word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/testing/meshmend_run.h"
#include "elevtool/subcommand_line.h"
#include "platform/testing/line_width.h"
#include "platform/testing/temp_dir.h"

namespace {

using meshmend_testing::RunOptions;
using meshmend_testing::RunResult;

TEST(MeshmendHelp, EveryUsageTextFitsEightyColumns) {
  testing_support::TempDir temp;
  const struct {
    std::vector<std::string> args;
    int exitCode;
    bool onStderr;
    std::string text;  // what the stream holds whole, or its start on stderr
  } cases[] = {
      {{"--help"}, 0, false, meshmend::Usage()},
      {{"-help"}, 0, false, meshmend::Usage()},
      {{"/help"}, 0, false, meshmend::Usage()},
      {{"-h"}, 0, false, meshmend::Usage()},
      {{"/h"}, 0, false, meshmend::Usage()},
      {{"-?"}, 0, false, meshmend::Usage()},
      {{"/?"}, 0, false, meshmend::Usage()},
      {{"normals", "--help"}, 0, false, elevtool::SubcommandHelp("normals")},
      {{"replace", "-h"}, 0, false, elevtool::SubcommandHelp("replace")},
      {{"update", "--help"}, 0, false, elevtool::SubcommandHelp("update")},
      {{"elev", "--help"}, 0, false, elevtool::SubcommandHelp("elev")},
      {{"elevsave", "-h"}, 0, false, elevtool::SubcommandHelp("elevsave")},
      {{"normals", "--bogus"}, 2, true, "meshmend normals: unknown option --bogus\n"},
      {{"replace", "--level", "2"}, 2, true, "meshmend replace: BASE is missing\n"},
      {{"update", "--name", "X", "f"}, 2, true, "meshmend update: --name without --theater\n"},
      {{"elev", "--level", "9", "m"}, 2, true, "meshmend elev: --level \"9\" is outside the levels 0 to 5\n"},
      {{"elevsave", "--max", "x", "m", "s"}, 2, true, "meshmend elevsave: --max \"x\" is not a whole number\n"},
  };
  for (const char* ui : {"console", "qt"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(ui) + " " + testing::PrintToString(c.args));
      RunOptions options;
      options.cwd = temp.Path().string();
      options.prefix = temp / "prefix";
      options.ui = ui;
      const RunResult run = meshmend_testing::RunProgram(c.args, options);
      EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
      const std::string& said = c.onStderr ? run.err : run.out;
      EXPECT_EQ(c.onStderr ? run.out : run.err, "");
      if (c.onStderr) {
        // The fault's line, then the subcommand's usage.
        EXPECT_EQ(said, c.text + elevtool::SubcommandUsage(c.args[0]) + "\n");
      } else {
        EXPECT_EQ(said, c.text);
      }
      EXPECT_EQ(testing_support::LinesWiderThan(said, 79), std::vector<std::string>{}) << said;
    }
  }
}

}  // namespace
