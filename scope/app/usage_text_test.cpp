#include "scope/app/usage_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/line_width.h"
#include "scope/app/app_texts.h"

namespace scope {
namespace {

// Each build's help names the commands it has, and only those; a build without render and
// export says so in one line.
TEST(UsageText, ListsTheCommandsOfEachBuild) {
  const struct {
    DrawingCommands drawing;
    bool drawn;
  } variants[] = {{DrawingCommands::Built, true}, {DrawingCommands::LeftOut, false}};
  for (const auto& v : variants) {
    SCOPED_TRACE(v.drawn ? "with render and export" : "without them");
    const std::string usage = UsageText(v.drawing);
    EXPECT_TRUE(usage.starts_with("usage: theaterscope ")) << usage;
    for (const char* command : {"\n  info DIR", "\n  check DIR"}) EXPECT_NE(usage.find(command), std::string::npos);
    for (const char* drawn : {"\n  render DIR", "\n  export DIR", "--view", "--far-tiles", "--metres", "--level"})
      EXPECT_EQ(usage.find(drawn) != std::string::npos, v.drawn) << drawn;
    EXPECT_EQ(usage.find(texts::kUsageNoDrawing) != std::string::npos, !v.drawn);
    EXPECT_EQ(testing_support::LinesWiderThan(usage, 79), std::vector<std::string>{});
  }
  EXPECT_EQ(UsageText(), UsageText(kBuildDrawingCommands));
}

}  // namespace
}  // namespace scope
