#include "platform/win32_folder_chooser.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "builder/app/app_texts.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/win32_window_driver.h"
#include "platform/wide_text_win32.h"

namespace {

using namespace std::chrono_literals;

// Long enough for Wine to make the dialog, with its shell view, on a loaded machine.
constexpr auto kDialogWait = 60s;
// The title lodforge asks with.
constexpr std::string_view kTitle = lodforge::kChooserTitle;

// The folder as the system spells it: whole, with its own separators, as UTF-8.
std::string SystemPath(const std::filesystem::path& folder) {
  wchar_t full[MAX_PATH * 4] = {};
  const DWORD length = ::GetFullPathNameW(folder.wstring().c_str(), MAX_PATH * 4, full, nullptr);
  return platform::Utf8FromWide(std::wstring_view(full, length));
}

std::string CurrentDirectory() {
  wchar_t current[MAX_PATH * 4] = {};
  const DWORD length = ::GetCurrentDirectoryW(MAX_PATH * 4, current);
  return platform::Utf8FromWide(std::wstring_view(current, length));
}

class Win32FolderChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
  }

  // The chooser run on a thread of its own, as the dialog that asks for it would; a case
  // that fails before it answers the dialog cancels it rather than wait forever.
  struct ShownChooser {
    std::future<std::optional<std::string>> chosen;
    ~ShownChooser() {
      while (chosen.valid() && chosen.wait_for(100ms) != std::future_status::ready)
        testing_support::CancelDialogs(::GetCurrentProcessId());
    }
  };

  static ShownChooser ChooseOnThread(std::string start) {
    return {std::async(std::launch::async, [start] {
      platform::Win32FolderChooser chooser;
      return chooser.Choose(kTitle, start);
    })};
  }

  // What the chooser answered once its dialog closed; the text "(still open)" if it did not.
  static std::optional<std::string> Answer(ShownChooser& shown) {
    if (shown.chosen.wait_for(kDialogWait) != std::future_status::ready) return "(still open)";
    return shown.chosen.get();
  }

  static HWND Dialog() { return testing_support::WaitForWindow(kTitle, kDialogWait, ::GetCurrentProcessId()); }

  testing_support::TempDir dir;
};

// Wine's dialog, as ChildControls lists it: a dialog (#32770) holding the file-name label
// (Static 1090) and edit field (Edit 1152), the file-type label and combo box (1089, 1136;
// hidden, as no types are given), the OK button (Button IDOK, its text the label given), a
// hidden button 1024, Cancel (Button IDCANCEL), a hidden Help button (1038), and the
// shell's own panes: an ExplorerBrowserControl with the folder's view (SHELLDLL_DefView,
// its SysListView32 of id 1), a tree of places (NamespaceTreeControl, SysTreeView32) and a
// tool bar (ToolbarWindow32 200).
HWND Control(HWND dialog, const char* className, int id) {
  for (const auto& control : testing_support::ChildControls(dialog))
    if (control.className == className && control.id == id) return control.window;
  return nullptr;
}

// Types `name` into the dialog's file-name field.
void TypeName(HWND dialog, std::string_view name) {
  HWND edit = Control(dialog, "Edit", 1152);
  ASSERT_NE(edit, nullptr) << "no file-name field";
  const std::wstring wide = platform::WideFromUtf8(name);
  ::SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

TEST_F(Win32FolderChooserTest, StartsInTheFolderGivenAndSelectTakesTheFolderShown) {
  const std::filesystem::path start = dir.Path() / "Korea";
  std::filesystem::create_directories(start / "Strip");
  const std::string before = CurrentDirectory();
  const struct {
    const char* what;
    const char* typed;
    std::filesystem::path chosen;
  } cases[] = {
      // Nothing selected: the folder shown, which is the one it started in.
      {"nothing typed", "", start},
      // A name is taken in the folder shown, so this also tells where it started.
      {"a folder's name typed", "Strip", start / "Strip"},
      {"a dot typed", ".", start},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShownChooser shown = ChooseOnThread(start.string());
    HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << "no dialog titled " << kTitle;
    EXPECT_EQ(testing_support::WindowText(dialog), kTitle);
    HWND ok = Control(dialog, "Button", IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(testing_support::WindowText(ok), platform::kFolderChooserOk);
    if (*c.typed != '\0') TypeName(dialog, c.typed);
    ASSERT_TRUE(testing_support::ClickButton(dialog, IDOK));
    EXPECT_EQ(Answer(shown), std::optional<std::string>(SystemPath(c.chosen)));
  }
  EXPECT_EQ(CurrentDirectory(), before) << "the current directory is not the chooser's to move";
}

// Escape as the user presses it: a key-down at the control that has the focus, which the
// dialog's loop turns into its Cancel command.
void PressEscape(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  HWND focus = ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog, nullptr), &info) && info.hwndFocus != nullptr
                   ? info.hwndFocus
                   : dialog;
  ::PostMessageW(focus, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  ::PostMessageW(focus, WM_KEYUP, VK_ESCAPE, 0xC0010001);
}

TEST_F(Win32FolderChooserTest, CancelEscapeAndTheCloseBoxChooseNothing) {
  const std::string start = dir / "Korea";
  std::filesystem::create_directories(start);
  const struct {
    const char* what;
    void (*close)(HWND dialog);
  } cases[] = {
      {"Cancel", [](HWND dialog) { EXPECT_TRUE(testing_support::ClickButton(dialog, IDCANCEL)); }},
      {"Escape", PressEscape},
      {"the close box", [](HWND dialog) { ::PostMessageW(dialog, WM_CLOSE, 0, 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShownChooser shown = ChooseOnThread(start);
    HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << "no dialog titled " << kTitle;
    TypeName(dialog, "Korea");  // a name typed is still no choice
    c.close(dialog);
    EXPECT_EQ(Answer(shown), std::nullopt);
  }
}

// A start that names no folder is left to the system: the dialog still asks.
TEST_F(Win32FolderChooserTest, AStartThatIsNoFolderStillShowsTheDialog) {
  const std::string missing = dir / "no such folder";
  const std::string file = dir / "theater.map";
  testing_support::WriteBytes(file, {1, 2, 3});
  for (const std::string& start : {std::string(), missing, file}) {
    SCOPED_TRACE(start);
    ShownChooser shown = ChooseOnThread(start);
    HWND dialog = Dialog();
    ASSERT_NE(dialog, nullptr) << "no dialog titled " << kTitle;
    EXPECT_EQ(testing_support::WindowText(dialog), kTitle);
    ASSERT_TRUE(testing_support::ClickButton(dialog, IDOK));
    const std::optional<std::string> chosen = Answer(shown);
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(platform::WideFromUtf8(*chosen)))) << *chosen;
  }
}

TEST_F(Win32FolderChooserTest, AFolderNameBeyondAsciiComesBackExactly) {
  const std::string name = "Gelände Ελλάδα 地形 🗻";
  const std::filesystem::path start = dir.Path() / std::filesystem::path(platform::WideFromUtf8(name));
  std::filesystem::create_directories(start);
  ShownChooser shown = ChooseOnThread(SystemPath(start));
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "no dialog titled " << kTitle;
  ASSERT_TRUE(testing_support::ClickButton(dialog, platform::kFolderChooserOk));
  const std::optional<std::string> chosen = Answer(shown);
  EXPECT_EQ(chosen, std::optional<std::string>(SystemPath(start)));
  EXPECT_TRUE(chosen.value_or("").ends_with("\\" + name)) << chosen.value_or("");
}

// The dialog belongs to the window that asks, which it holds off until it closes.
TEST_F(Win32FolderChooserTest, IsModalToItsOwner) {
  const std::string start = dir / "Korea";
  std::filesystem::create_directories(start);
  std::promise<HWND> ownerMade;
  std::future<HWND> ownerShown = ownerMade.get_future();
  std::atomic<int> enabledAfter{-1};
  ShownChooser shown{std::async(std::launch::async, [&, start] {
    // Made on the chooser's thread, as the asking dialog is its own thread's window.
    HWND owner = ::CreateWindowExW(0, L"Static", L"asking window", WS_POPUP | WS_VISIBLE, 20, 20, 200, 100, nullptr,
                                   nullptr, nullptr, nullptr);
    ownerMade.set_value(owner);
    platform::Win32FolderChooser chooser(owner);
    std::optional<std::string> chosen = chooser.Choose(kTitle, start);
    enabledAfter = ::IsWindowEnabled(owner) ? 1 : 0;
    ::DestroyWindow(owner);
    return chosen;
  })};
  HWND owner = ownerShown.get();
  ASSERT_NE(owner, nullptr);
  HWND dialog = Dialog();
  ASSERT_NE(dialog, nullptr) << "no dialog titled " << kTitle;
  EXPECT_EQ(::GetWindow(dialog, GW_OWNER), owner);
  EXPECT_FALSE(::IsWindowEnabled(owner)) << "the owner takes no input while the chooser is open";
  ASSERT_TRUE(testing_support::ClickButton(dialog, platform::kFolderChooserOk));
  EXPECT_EQ(Answer(shown), std::optional<std::string>(SystemPath(start)));
  EXPECT_EQ(enabledAfter, 1) << "the owner takes input again once the chooser closed";
}

}  // namespace
