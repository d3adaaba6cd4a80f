#include "platform/last_error_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>

#include "platform/file.h"
#include "platform/testing/recording.h"
#include "platform/testing/temp_dir.h"
#ifdef _WIN32
#include "platform/system_error_win32.h"
#endif

namespace platform {

#ifdef _WIN32
// The cases below give errno values no Win32 error lies behind: none an earlier case met
// on this thread may lend them its text.
class LastErrorReportTest : public testing::Test {
 protected:
  void SetUp() override { FailWithErrno(0); }
};
#define TEST_OF_REPORT(name) TEST_F(LastErrorReportTest, name)
#else
#define TEST_OF_REPORT(name) TEST(LastErrorReport, name)
#endif

TEST_OF_REPORT(ComposesPrefixSystemTextAndSuffix) {
  LastErrorReport report(ENOENT);
  EXPECT_EQ(report.Compose("Can't open file", "/t/theater.o2"),
            "Can't open file\nNo such file or directory\n/t/theater.o2");
  EXPECT_EQ(report.Compose("", "/x"), "No such file or directory\n/x");
  EXPECT_EQ(report.Compose("P", ""), "P\nNo such file or directory");
  EXPECT_EQ(report.Compose("", ""), "No such file or directory");
}

TEST_OF_REPORT(CodesWithoutSystemTextGetTheFallback) {
  EXPECT_EQ(SystemErrorText(0), "Error 0 occurred (no further info)");
  EXPECT_EQ(SystemErrorText(98765), "Error 98765 occurred (no further info)");
}

TEST_OF_REPORT(CapturesErrnoAndShowsAPlainOkBox) {
  errno = EACCES;
  LastErrorReport report;
  EXPECT_EQ(report.Code(), EACCES);
  RecordingMessages messages;
  report.Show(messages, "Error", "Can't open file", "/p");
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].text, "Can't open file\nPermission denied\n/p");
  EXPECT_EQ(messages.shown[0].icon, MessageIcon::None);
  EXPECT_EQ(messages.shown[0].buttons, MessageButtons::Ok);
}

// A failure the system reported names its reason in the system's own words, one line with
// no full stop, for the errno it left; another errno, or another thread, gets strerror's.
TEST(LastErrorReport, AFailureOfTheSystemGetsItsOwnText) {
  testing_support::TempDir dir;
  File file;
  errno = 0;
  ASSERT_FALSE(file.OpenRead(dir / "missing"));
  ASSERT_EQ(errno, ENOENT);
  const std::string text = SystemErrorText(ENOENT);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '.');
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  std::string elsewhere;
  std::thread([&elsewhere] { elsewhere = SystemErrorText(ENOENT); }).join();
  EXPECT_EQ(elsewhere, "No such file or directory");
  EXPECT_EQ(SystemErrorText(EACCES), "Permission denied");
#ifdef _WIN32
  EXPECT_NE(text, "No such file or directory") << "FormatMessage's text, not strerror's";
  EXPECT_EQ(LastErrorReport(ENOENT).SystemText(), text);
#else
  EXPECT_EQ(text, "No such file or directory");
#endif
}

}  // namespace platform
