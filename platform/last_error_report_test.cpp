#include "platform/last_error_report.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "platform/testing/recording.h"

namespace platform {

TEST(LastErrorReport, ComposesPrefixSystemTextAndSuffix) {
  LastErrorReport report(ENOENT);
  EXPECT_EQ(report.Compose("Can't open file", "/t/theater.o2"),
            "Can't open file\nNo such file or directory\n/t/theater.o2");
  EXPECT_EQ(report.Compose("", "/x"), "No such file or directory\n/x");
  EXPECT_EQ(report.Compose("P", ""), "P\nNo such file or directory");
  EXPECT_EQ(report.Compose("", ""), "No such file or directory");
}

TEST(LastErrorReport, CodesWithoutSystemTextGetTheFallback) {
  EXPECT_EQ(SystemErrorText(0), "Error 0 occurred (no further info)");
  EXPECT_EQ(SystemErrorText(98765), "Error 98765 occurred (no further info)");
}

TEST(LastErrorReport, CapturesErrnoAndShowsAPlainOkBox) {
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

}  // namespace platform
