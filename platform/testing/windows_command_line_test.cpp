/*
 * Checks the quoting from both sides with one table: each row is compared with its expected
 * spelling and, on Windows, also sent through the system's own split. A new row therefore runs in
 * both tests.
 */
#include "platform/testing/windows_command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#endif

namespace testing_support {
namespace {

// Backslashes are escapes only before a quote, the closing one included; a word with no
// blank or quote goes as it is.
const struct {
  const char* argument;
  // In the row with a, two backslashes, a quote and b, the backslashes become 2 * 2 + 1 = 5 before
  // the quote. In "C:\with blank\" only the last backslash doubles, as the closing quote follows
  // it.
  const char* quoted;
} kArguments[] = {
    {"plain", "plain"},
    {"C:\\Sim\\terrdata", "C:\\Sim\\terrdata"},
    {"", "\"\""},
    {"two words", "\"two words\""},
    {"say \"hi\"", "\"say \\\"hi\\\"\""},
    {"C:\\with blank\\", "\"C:\\with blank\\\\\""},
    {"a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
    {"tab\there", "\"tab\there\""},
    {"\\\\server\\share dir\\\\", "\"\\\\server\\share dir\\\\\\\\\""},
};

TEST(WindowsCommandLine, QuotesOnlyWhatNeedsItAndEscapesBackslashesBeforeQuotes) {
  for (const auto& c : kArguments) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(QuotedArgument(c.argument), c.quoted);
  }
  // An empty argument has to appear as a pair of quotes, or it would vanish from the split.
  EXPECT_EQ(WindowsCommandLine("C:\\Program Files\\x.exe", {"a b", ""}), "\"C:\\Program Files\\x.exe\" \"a b\" \"\"");
  EXPECT_EQ(WindowsCommandLine("x.exe", {}), "x.exe");
}

#ifdef _WIN32
// The system's own split hands back every argument unchanged.
TEST(WindowsCommandLine, CommandLineToArgvWSplitsItBackIntoTheArguments) {
  std::vector<std::string> args;
  for (const auto& c : kArguments) args.push_back(c.argument);
  const std::string line = WindowsCommandLine("C:\\Program Files\\prog.exe", args);
  // Widening char by char is right only for ASCII, so the table's arguments must stay ASCII.
  std::wstring wide(line.begin(), line.end());
  int count = 0;
  wchar_t** split = ::CommandLineToArgvW(wide.c_str(), &count);
  ASSERT_NE(split, nullptr);
  // The program is word 0, so argument i comes back as word i + 1.
  ASSERT_EQ(count, static_cast<int>(args.size()) + 1) << line;
  EXPECT_EQ(std::wstring(split[0]), L"C:\\Program Files\\prog.exe");
  for (std::size_t i = 0; i < args.size(); ++i)
    EXPECT_EQ(std::wstring(split[i + 1]), std::wstring(args[i].begin(), args[i].end())) << args[i];
  ::LocalFree(split);
}
#endif

}  // namespace
}  // namespace testing_support
