/*
 * Runs the window driver helpers against real windows that each test creates in its own process.
 * Tests on the fixture are skipped where no window can be shown; the mnemonic test needs none. A
 * test keeps its top-level window in an OwnedWindow and lets go of the child controls, because
 * destroying a parent destroys its children too.
 */
#include "platform/testing/win32_window_driver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

namespace {

using namespace std::chrono_literals;

// DestroyWindow works only on the thread that created the window, so an OwnedWindow has to end on
// that thread.
struct WindowCloser {
  void operator()(HWND window) const { ::DestroyWindow(window); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowCloser>;

// For a child window the menu parameter of CreateWindowExW carries the control id, hence the cast.
// For a top-level window it would be a menu handle, so id stays 0 there. The result is empty when
// creation fails.
OwnedWindow Make(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent = nullptr, int id = 0) {
  return OwnedWindow(::CreateWindowExW(0, className, text, style, 10, 10, 200, 30, parent,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr));
}

TEST(WindowDriverTest, MnemonicMarksAreLeftOutOfAButtonText) {
  // A single & is dropped and && becomes one &, while an & with nothing after it stays.
  const struct {
    const char* written;
    const char* plain;
  } cases[] = {{"&Yes", "Yes"}, {"OK", "OK"}, {"Save && &quit", "Save & quit"}, {"end&", "end&"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(testing_support::WithoutMnemonics(c.written), c.plain) << c.written;
}

class WindowDriverWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp also keeps the test body from running.
    if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
  }
};

TEST_F(WindowDriverWindowTest, AWindowIsFoundByItsWholeTitleOnlyWhileShown) {
  // Without WS_VISIBLE the window exists but is not shown, so the first wait has to come back
  // empty although the title matches.
  OwnedWindow hidden = Make(L"Static", L"Gelände – folder", WS_POPUP);
  ASSERT_TRUE(hidden);
  const DWORD self = ::GetCurrentProcessId();
  EXPECT_EQ(testing_support::WaitForWindow("Gelände – folder", 100ms, self), nullptr);
  ::ShowWindow(hidden.get(), SW_SHOWNOACTIVATE);
  EXPECT_EQ(testing_support::WaitForWindow("Gelände – folder", 100ms, self), hidden.get());
  EXPECT_EQ(testing_support::WaitForWindow("Gelände", 100ms, self), nullptr);
  // Any process id but our own serves here: title and visibility match, only the owner differs.
  EXPECT_EQ(testing_support::WaitForWindow("Gelände – folder", 100ms, self + 4), nullptr)
      << "another process's window is not ours";
}

TEST_F(WindowDriverWindowTest, ChildControlsAreListedAndAButtonClickedByTextOrId) {
  OwnedWindow top = Make(L"Static", L"driver window", WS_POPUP | WS_VISIBLE);
  ASSERT_TRUE(top);
  // The release is needed: a temporary OwnedWindow would destroy the control at the end of this
  // statement. From here on the parent owns it.
  Make(L"Edit", L"C:\\Sim\\Höhe", WS_CHILD | WS_VISIBLE, top.get(), 7).release();
  HWND box = Make(L"Button", L"&Keep älter", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, top.get(), 42).release();
  Make(L"Button", L"Hidden", WS_CHILD | BS_PUSHBUTTON, top.get(), 43).release();

  const auto controls = testing_support::ChildControls(top.get());
  // The hidden button counts as well, so listing does not depend on visibility, unlike clicking.
  // The assertion also guards the indexing below.
  ASSERT_EQ(controls.size(), 3u);
  EXPECT_EQ(controls[0].className, "Edit");
  EXPECT_EQ(controls[0].id, 7);
  EXPECT_EQ(controls[0].text, "C:\\Sim\\Höhe");
  EXPECT_EQ(controls[1].className, "Button");
  EXPECT_EQ(controls[1].id, 42);
  // The listed text keeps its &, whereas ClickButton below is given the label without it.
  EXPECT_EQ(controls[1].text, "&Keep älter");
  EXPECT_EQ(testing_support::WindowText(top.get()), "driver window");

  EXPECT_FALSE(testing_support::ClickButton(top.get(), "Hidden")) << "a hidden button cannot be clicked";
  EXPECT_FALSE(testing_support::ClickButton(top.get(), 43));
  // An auto check box flips its own state on each click, so the state proves that the click
  // arrived: checked after the first, unchecked after the second.
  ASSERT_TRUE(testing_support::ClickButton(top.get(), "Keep älter"));
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_TRUE(testing_support::ClickButton(top.get(), 42));
  EXPECT_EQ(::SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(WindowDriverWindowTest, AnIconIsKnownByTheSystemIconItShows) {
  // IDI_ ids are resource numbers, the same for LoadIconA and LoadIconW.
  const struct {
    const char* name;
    LPCSTR shown;  // nullptr: no icon control at all
    // None means there is no icon control; nullopt means there is one, but its icon is not among
    // the four known.
    std::optional<platform::MessageIcon> read;
  } cases[] = {
      {"none", nullptr, platform::MessageIcon::None},
      {"error", IDI_ERROR, platform::MessageIcon::Error},
      {"warning", IDI_WARNING, platform::MessageIcon::Warning},
      {"information", IDI_INFORMATION, platform::MessageIcon::Information},
      {"question", IDI_QUESTION, platform::MessageIcon::Question},
      {"the application's, none of the four", IDI_APPLICATION, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OwnedWindow top = Make(L"Static", L"icon window", WS_POPUP | WS_VISIBLE);
    ASSERT_TRUE(top);
    if (c.shown != nullptr) {
      HWND icon = Make(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ICON, top.get(), 1088).release();
      ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconA(nullptr, c.shown)), 0);
    }
    // The icon control is a Static too, so the class name alone cannot pick out the text.
    Make(L"Static", L"just text", WS_CHILD | WS_VISIBLE, top.get(), 0xFFFF).release();
    EXPECT_EQ(testing_support::MessageBoxIcon(top.get()), c.read);
    EXPECT_EQ(testing_support::MessageBoxText(top.get()), "just text") << "the icon control is not the text";
  }
}

// Read off the screen, each system icon is told from the other three, and an icon control
// that shows none of them is no match.
TEST_F(WindowDriverWindowTest, AnIconIsKnownOnTheScreenByItsPixels) {
  const struct {
    const char* name;
    LPCSTR shown;  // nullptr: no icon control at all
    std::optional<platform::MessageIcon> read;
  } cases[] = {
      {"none", nullptr, platform::MessageIcon::None},
      {"error", IDI_ERROR, platform::MessageIcon::Error},
      {"warning", IDI_WARNING, platform::MessageIcon::Warning},
      {"information", IDI_INFORMATION, platform::MessageIcon::Information},
      {"question", IDI_QUESTION, platform::MessageIcon::Question},
      {"the application's, none of the four", IDI_APPLICATION, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made without the helper because its height of 30 is too low: an icon of the usual 32 pixels
    // placed at y 10 ends at 42, which fits into 80.
    OwnedWindow top(::CreateWindowExW(0, L"Static", L"icon on screen", WS_POPUP | WS_VISIBLE, 40, 40, 120, 80,
                                      nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(top);
    if (c.shown != nullptr) {
      HWND icon = Make(L"Static", L"", WS_CHILD | WS_VISIBLE | SS_ICON, top.get(), 1088).release();
      ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconA(nullptr, c.shown)), 0);
    }
    ::UpdateWindow(top.get());
    // The condition asks whether the optional holds a value, so None gets the long limit too; only
    // the nullopt row gets 500ms.
    EXPECT_EQ(testing_support::MessageBoxIconOnScreen(top.get(), c.read ? 5000ms : 500ms), c.read);
  }
}

}  // namespace
