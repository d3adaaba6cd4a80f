/*
 * Runs one table of argument vectors through JoinCommandLine and compares each result with the
 * exact line expected, under both quoting rules.
 */
#include "platform/command_line_join.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// Blanks inside an argument survive unchanged ("V4  -  X Y Z" keeps its double ones), and an empty
// argument still gets its separator: "" then "TS" gives " TS". "My Theater" stays bare under
// Never, while "@My Theater" is wrapped under ArgumentsWithBlanks.
TEST(JoinCommandLine, JoinsWithBlanksAndQuotesAsEachRuleSays) {
  constexpr ArgumentQuoting kNever = ArgumentQuoting::Never;
  constexpr ArgumentQuoting kBlanks = ArgumentQuoting::ArgumentsWithBlanks;
  const struct {
    ArgumentQuoting quoting;
    std::vector<const char*> argv;
    std::string line;
  } cases[] = {
      {kBlanks, {"meshmend"}, ""},
      {kBlanks, {"meshmend", "~Replace=2", "~/x/theater.l2"}, "~Replace=2 ~/x/theater.l2"},
      {kBlanks, {"meshmend", "~Replace=2", "~/my dir/theater.l2"}, "~Replace=2 \"~/my dir/theater.l2\""},
      {kBlanks, {"meshmend", "@My Theater", "@/sim/my theater"}, "\"@My Theater\" \"@/sim/my theater\""},
      // Quoted by the user already: passed on as written.
      {kBlanks, {"meshmend", "~Update", "~\"C:\\a b\\s.dat\""}, "~Update ~\"C:\\a b\\s.dat\""},
      // One argument is the whole line, blanks and all.
      {kBlanks, {"meshmend", "~Elev=2 0 3000 ~/maps/a.ded"}, "~Elev=2 0 3000 ~/maps/a.ded"},
      {kBlanks, {"meshmend", "", "~Update"}, " ~Update"},
      {kNever, {"/usr/bin/rosterfix"}, ""},
      {kNever, {"/usr/bin/rosterfix", "TS", "+", "My", "Theater"}, "TS + My Theater"},
      {kNever, {"rosterfix", "TS", "+", "My Theater"}, "TS + My Theater"},
      {kNever, {"rosterfix", "V4  -  X Y Z"}, "V4  -  X Y Z"},
      {kNever, {"rosterfix", "", "TS"}, " TS"},
  };
  // The size counts the program name, as argc does. The vectors hold no closing null pointer, so
  // the join must stop by the count alone.
  for (const auto& c : cases)
    EXPECT_EQ(JoinCommandLine(static_cast<int>(c.argv.size()), c.argv.data(), c.quoting), c.line) << c.line;
}

}  // namespace
}  // namespace platform
