// The Win32 dialog in this process, with a scripted build: what only the dialog's own
// process can read back under Wine (its icons, its system menu), and the progress
// services as its controls take them.

#include "builder/app/win32_build_dialog.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <commctrl.h>
#include <functional>
#include <optional>
#include <string>

#include "builder/app/app_texts.h"
#include "builder/app/lodforge_resources.h"
#include "platform/testing/win32_window_driver.h"
#include "platform/wide_text_win32.h"

namespace lodforge {
namespace {

using namespace std::chrono_literals;

// A build whose file checks are the case's own and whose generation succeeds at once.
class ScriptedJob final : public BuildJob {
 public:
  std::function<int(BuildDialog&)> checkFiles;
  int CheckFiles(BuildDialog& dialog) override { return checkFiles(dialog); }
  int GenerateLevels(BuildDialog&) override { return 1; }
};

class Win32BuildDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
    line_.theaterDir = "C:\\theaters\\korea";
    line_.autoRun = 1;
  }

  // Runs the dialog with "auto", so that `check` runs inside the build with the dialog up;
  // the dialog's exit code.
  int RunWithCheck(std::function<int(BuildDialog&, HWND)> check) {
    Win32BuildDialog view;
    ScriptedJob job;
    BuildDialog dialog(view, job);
    dialog.ApplyCommandLine(line_);
    job.checkFiles = [&](BuildDialog& d) {
      HWND window = testing_support::WaitForWindow(kDialogCaption, 0ms, ::GetCurrentProcessId());
      EXPECT_NE(window, nullptr);
      return window == nullptr ? 0 : check(d, window);
    };
    EXPECT_TRUE(view.RunModal(dialog, registryDirs_));
    return dialog.ExitCode();
  }

  builder::BuilderCommandLine line_;
  RegistryDirs registryDirs_;
};

// The system menu ends with a separator and the about entry, command 16.
TEST_F(Win32BuildDialogTest, TheSystemMenuEndsWithTheAboutEntry) {
  RunWithCheck([](BuildDialog&, HWND window) {
    HMENU menu = ::GetSystemMenu(window, FALSE);
    EXPECT_NE(menu, nullptr);
    const int count = menu == nullptr ? 0 : ::GetMenuItemCount(menu);
    EXPECT_GE(count, 2);
    if (count < 2) return 1;
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(IDM_ABOUTBOX));
    wchar_t text[256] = {};
    const int length = ::GetMenuStringW(menu, static_cast<UINT>(count - 1), text, 256, MF_BYPOSITION);
    EXPECT_EQ(platform::Utf8FromWide(std::wstring_view(text, length > 0 ? static_cast<std::size_t>(length) : 0)),
              kAboutMenuEntry);
    EXPECT_NE(::GetMenuState(menu, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR, 0u);
    return 1;
  });
}

TEST_F(Win32BuildDialogTest, TheWindowCarriesTheProgramIconBigAndSmall) {
  RunWithCheck([](BuildDialog&, HWND window) {
    const auto big = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0));
    const auto small = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    EXPECT_NE(big, nullptr);
    EXPECT_NE(small, nullptr);
    EXPECT_NE(big, small) << "one icon for both sizes";
    // Minimised, the dialog offers the same icon to drag.
    EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(window, WM_QUERYDRAGICON, 0, 0)), big);
    return 1;
  });
}

// The bar takes the range to 16 bits, starts at 0 and steps by one; a step lets pending
// messages run; a quit request ends the run with its code once the build has returned.
TEST_F(Win32BuildDialogTest, TheBarCountsInSixteenBitsAndAQuitEndsTheRunWithItsCode) {
  bool pumped = false;
  const int exitCode = RunWithCheck([&](BuildDialog& dialog, HWND window) {
    HWND bar = ::GetDlgItem(window, IDC_PROGRESS);
    EXPECT_TRUE(::IsWindowVisible(bar));
    dialog.BeginProgress(kCheckFilesTitle, 70000);
    std::optional<testing_support::ProgressBarState> state = testing_support::ProgressBar(bar);
    EXPECT_TRUE(state);
    if (state) {
      EXPECT_EQ(state->low, 0);
      EXPECT_EQ(state->high, 70000 & 0xFFFF);
      EXPECT_EQ(state->position, 0);
    }
    EXPECT_EQ(testing_support::WindowText(::GetDlgItem(window, IDC_PASS_TEXT)), kCheckFilesTitle);
    // A message posted before the step runs inside it.
    const UINT kProbe = WM_APP + 7;
    ::PostThreadMessageW(::GetCurrentThreadId(), kProbe, 0, 0);
    dialog.StepProgress();
    MSG left;
    pumped = ::PeekMessageW(&left, nullptr, kProbe, kProbe, PM_NOREMOVE) == 0;
    state = testing_support::ProgressBar(bar);
    EXPECT_TRUE(state && state->position == 1);
    dialog.RequestQuit(1);
    // Nothing pending but the quit: the pump returns at once and leaves the run to end.
    dialog.PumpMessages();
    return 0;
  });
  EXPECT_TRUE(pumped) << "the step left a pending message in the queue";
  EXPECT_EQ(exitCode, 1);
}

}  // namespace
}  // namespace lodforge
