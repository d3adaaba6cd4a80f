// The real lodforge.exe in its Win32 dialog, driven through its messages as a user would
// drive it: the dialog and the about box as their resources say, a build by Create and
// by /auto making exactly what the console makes, Cancel, Escape and the close box while
// idle and during a build, and a missing level 2 ending the program after its box.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <commctrl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "builder/app/app_texts.h"
#include "builder/app/lodforge_resources.h"
#include "builder/app/testing/lodforge_run.h"
#include "builder/build_texts.h"
#include "platform/path_text.h"
#include "platform/testing/running_program_win32.h"
#include "platform/testing/win32_window_driver.h"
#include "platform/text_util.h"
#include "platform/wide_text_win32.h"

namespace lodforge {
namespace {

namespace fs = std::filesystem;
using namespace lodforge_testing;
using namespace std::chrono_literals;
using testing_support::TempDir;
using testing_support::WindowText;

// Long enough for Wine to start a program and make its first window on a loaded machine.
constexpr auto kWait = 60s;
// A whole build of the slow fixture, under Wine, on a loaded machine.
constexpr auto kBuildWait = 300s;

// The slow fixture: level 0 has 256 x 256 blocks, made on one thread, so a Cancel sent
// when the first pass shows lands long before the build could end.
constexpr int kSlowBlocks = 64;
const std::vector<std::string> kOneThread = {"THEATER_THREADS=1"};

// lodforge started on the Win32 front end, on a thread of its own, so that the test can
// drive its windows meanwhile. However a case ends, the program does not outlive it.
class RunningLodforge {
 public:
  RunningLodforge(const std::vector<std::string>& args, const std::string& winePrefix,
                  const std::vector<std::string>& env = {})
      : program_([start = Start(args, winePrefix, env)] { return RunStart(start); }, kWait) {}

  DWORD Pid() const { return program_.Process(); }
  bool Ended() const { return program_.Ended(); }
  /// The program's top-level window titled `title`, or nullptr.
  HWND Window(std::string_view title, std::chrono::milliseconds timeout = kWait) const {
    return Pid() == 0 ? nullptr : testing_support::WaitForWindow(title, timeout, Pid());
  }
  HWND Dialog() const { return Window(kDialogCaption); }
  /// The run once the program ended, waited for up to `timeout`.
  std::optional<ProgramRun> Finish(std::chrono::milliseconds timeout = kWait) { return program_.Finish(timeout); }

 private:
  static testing_support::ProgramStart Start(const std::vector<std::string>& args, const std::string& winePrefix,
                                             const std::vector<std::string>& env) {
    testing_support::ProgramStart start = LodforgeStart(args, winePrefix);
    start.env = {"THEATER_UI=win32", "WINEPREFIX=" + winePrefix};
    start.env.insert(start.env.end(), env.begin(), env.end());
    return start;
  }

  testing_support::RunningProgram program_;
};

// Read at once: the build rewrites the texts while the test reads them.
std::string ControlText(HWND dialog, int id) { return testing_support::WindowTextInOneRead(::GetDlgItem(dialog, id)); }

bool Shown(HWND dialog, int id) { return ::IsWindowVisible(::GetDlgItem(dialog, id)) != 0; }

// Waits until the control `id` reads `text`.
bool WaitForText(HWND dialog, int id, std::string_view text, std::chrono::milliseconds timeout = kBuildWait) {
  return testing_support::WaitUntil([&] { return ControlText(dialog, id) == text; }, timeout);
}

// The ways a user presses Cancel, each as the system delivers it to the dialog.
struct CancelWay {
  const char* name;
  std::function<void(HWND dialog)> press;
};
const CancelWay kCancelWays[] = {
    {"the Cancel button", [](HWND dialog) { ASSERT_TRUE(testing_support::PostClick(dialog, IDCANCEL)); }},
    {"Escape", [](HWND dialog) { ::PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0); }},
    {"the close box", [](HWND dialog) { ::PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }},
};

bool Closed(HWND dialog) {
  return testing_support::WaitUntil([&] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, kWait);
}

class Win32Lodforge : public testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
  }

  std::string Copy(const std::string& from, const std::string& name) { return CopyTheater(from, temp / name); }

  TempDir temp;
  std::string prefix = temp / "wine";
};

// A control of the dialog as its resource has it, in dialog units.
struct ControlCase {
  int id;
  const char* className;
  std::string_view text;
  bool visible;
  int x, y, width, height;
  LONG styleMask;
  LONG style;
};

TEST_F(Win32Lodforge, TheDialogShowsEveryControlWhereItsResourceSays) {
  const std::string dir = MakeFixture(temp / "theater", 2);
  RunningLodforge program({dir}, prefix);
  HWND dialog = program.Dialog();
  ASSERT_NE(dialog, nullptr) << "no window titled " << kDialogCaption;

  const LONG dialogStyle = ::GetWindowLongW(dialog, GWL_STYLE);
  for (LONG bit : {static_cast<LONG>(WS_POPUP), static_cast<LONG>(WS_CAPTION), static_cast<LONG>(WS_SYSMENU),
                   static_cast<LONG>(DS_MODALFRAME), static_cast<LONG>(WS_VISIBLE)})
    EXPECT_EQ(dialogStyle & bit, bit) << std::hex << bit;

  const LONG kAlign = SS_TYPEMASK;
  const ControlCase controls[] = {
      {IDOK, "Button", kCreateButton, true, 197, 7, 50, 14, BS_TYPEMASK, BS_DEFPUSHBUTTON},
      {IDCANCEL, "Button", kCancelButton, true, 197, 23, 50, 14, BS_TYPEMASK, BS_PUSHBUTTON},
      {0xFFFF, "Static", kDirectoryLabel, true, 8, 15, 46, 8, kAlign, SS_LEFT},
      {IDC_DIRECTORY, "Edit", dir, true, 61, 13, 126, 14, ES_READONLY | ES_AUTOHSCROLL, ES_READONLY | ES_AUTOHSCROLL},
      {IDC_PROGRESS, "msctls_progress32", "", false, 7, 86, 240, 13, 0, 0},
      {IDC_PASS_TEXT, "Static", "", true, 7, 71, 113, 10, kAlign, SS_LEFT},
      {IDC_TEXTURES_COUNTER, "Static", "", true, 179, 71, 68, 10, kAlign, SS_RIGHT},
      {IDC_ANIMATION, "SysAnimate32", "", false, 7, 41, 240, 26, ACS_CENTER, ACS_CENTER},
      {IDC_FAR_TILE_COUNTER, "Static", "", true, 130, 70, 40, 10, kAlign, SS_RIGHT},
  };
  const std::vector<testing_support::ChildControl> children = testing_support::ChildControls(dialog);
  EXPECT_EQ(children.size(), std::size(controls));
  for (const ControlCase& want : controls) {
    SCOPED_TRACE("control " + std::to_string(want.id));
    const auto found = std::find_if(children.begin(), children.end(),
                                    [&](const testing_support::ChildControl& c) { return (c.id & 0xFFFF) == want.id; });
    ASSERT_NE(found, children.end());
    EXPECT_EQ(found->className, want.className);
    EXPECT_EQ(found->text, want.text);
    EXPECT_EQ(::IsWindowVisible(found->window) != 0, want.visible);
    EXPECT_EQ(found->style & want.styleMask, want.style);
    const RECT at = testing_support::RectInParent(found->window);
    const RECT wanted =
        testing_support::DialogUnitsInPixels(want.x, want.y, want.width, want.height, L"MS Sans Serif", 8);
    EXPECT_EQ(at.left, wanted.left);
    EXPECT_EQ(at.top, wanted.top);
    EXPECT_EQ(at.bottom, wanted.bottom);
    if (want.id != 0xFFFF) {
      EXPECT_EQ(at.right, wanted.right);
      continue;
    }
    // The label is widened where the font draws its text wider, never into the edit field.
    const RECT edit = testing_support::DialogUnitsInPixels(61, 13, 126, 14, L"MS Sans Serif", 8);
    EXPECT_GE(at.right, wanted.right);
    EXPECT_LT(at.right, edit.left);
    EXPECT_GE(at.right - at.left, testing_support::TextWidthInPixels(want.text, L"MS Sans Serif", 8));
  }
}

TEST_F(Win32Lodforge, TheSystemMenuCommandOpensTheAboutBox) {
  const std::string dir = MakeFixture(temp / "theater", 2);
  RunningLodforge program({dir}, prefix);
  HWND dialog = program.Dialog();
  ASSERT_NE(dialog, nullptr);
  // The low four bits of a system command are the system's: 16 with any of them set is
  // still the about command.
  for (WPARAM command : {WPARAM{IDM_ABOUTBOX}, WPARAM{IDM_ABOUTBOX | 0x3}}) {
    SCOPED_TRACE("command " + std::to_string(command));
    ::PostMessageW(dialog, WM_SYSCOMMAND, command, 0);
    HWND about = program.Window(kAboutCaption);
    ASSERT_NE(about, nullptr) << "no window titled " << kAboutCaption;
    EXPECT_EQ(::GetWindow(about, GW_OWNER), dialog);
    std::vector<std::string> lines;
    bool icon = false;
    for (const auto& control : testing_support::ChildControls(about)) {
      if (testing_support::IsIconControl(control))
        icon = ::SendMessageW(control.window, STM_GETICON, 0, 0) != 0;
      else if (control.className == "Static")
        lines.push_back(control.text);
    }
    EXPECT_TRUE(icon) << "no program icon in the about box";
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(kAboutVersionLine), std::string(kAboutSecondLine)}));
    const auto buttons = testing_support::Buttons(about);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].id, IDOK);
    EXPECT_EQ(buttons[0].text, kAboutOk);
    EXPECT_EQ(buttons[0].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    ASSERT_TRUE(testing_support::ClickButton(about, IDOK));
    EXPECT_TRUE(Closed(about));
    EXPECT_TRUE(::IsWindowVisible(dialog)) << "the about box took the dialog with it";
  }
  // Any other system command is the system's own: minimise and restore, and no about box.
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(testing_support::WaitUntil([&] { return ::IsIconic(dialog) != 0; }, kWait));
  ::PostMessageW(dialog, WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_TRUE(testing_support::WaitUntil([&] { return ::IsIconic(dialog) == 0; }, kWait));
  EXPECT_EQ(testing_support::WaitForWindow(kAboutCaption, 0ms, program.Pid()), nullptr);
  ASSERT_TRUE(testing_support::PostClick(dialog, IDCANCEL));
  const std::optional<ProgramRun> run = program.Finish();
  ASSERT_TRUE(run);
  EXPECT_EQ(run->exitCode, 0) << run->err;
}

// What only the program file shows: the system menu's entry text and the version.
TEST(Win32LodforgeFile, CarriesItsMenuEntryAndVersion) {
  const std::wstring exe = platform::WideFromUtf8(testing_support::ExecutableName(kLodforge));
  HMODULE module = ::LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << kLodforge;
  wchar_t entry[256] = {};
  const int length = ::LoadStringW(module, IDS_ABOUTBOX, entry, 256);
  EXPECT_EQ(platform::Utf8FromWide(std::wstring_view(entry, length > 0 ? static_cast<std::size_t>(length) : 0)),
            kAboutMenuEntry);
  EXPECT_NE(::FindResourceW(module, MAKEINTRESOURCEW(IDR_BUSY_CLIP), L"AVI"), nullptr) << "no busy clip";
  EXPECT_NE(::FindResourceA(module, MAKEINTRESOURCEA(IDI_PROGRAM), RT_GROUP_ICON), nullptr) << "no program icon";
  ::FreeLibrary(module);

  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(exe.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(exe.c_str(), 0, size, info.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixedSize = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
  const auto dotted = [](DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) +
           "." + std::to_string(LOWORD(low));
  };
  EXPECT_EQ(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), kFileVersion);
  EXPECT_EQ(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS), kFileVersion);
  for (const auto& [name, value] : {std::pair{L"FileVersion", kFileVersion}, std::pair{L"ProductVersion", kFileVersion},
                                    std::pair{L"ProductName", kProgramName}}) {
    wchar_t* text = nullptr;
    UINT textLength = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    ASSERT_TRUE(::VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void**>(&text), &textLength)) << value;
    EXPECT_EQ(platform::Utf8FromWide(text), value);
  }
}

// Every pass text a build shows, in the order it shows them.
const std::vector<std::string_view> kPassTexts = {
    kCheckFilesTitle,         builder::kGenerateLevel1, builder::kNormalsLevel1, builder::kGenerateLevel0,
    builder::kNormalsLevel0,  builder::kGenerateLevel3, builder::kNormalsLevel3, builder::kGenerateLevel4,
    builder::kNormalsLevel4,  builder::kGenerateLevel5, builder::kNormalsLevel5};

// Create and /auto build exactly what the console's /auto builds; while the build runs,
// Create is disabled, the bar and the clip show and the pass text moves on through the
// passes in their order; at its end the dialog closes and the program exits 0.
TEST_F(Win32Lodforge, CreateAndAutoBuildWhatTheConsoleBuilds) {
  const std::string fresh = MakeFixture(temp / "fresh", kSlowBlocks);
  const std::string console = Copy(fresh, "console");
  const ProgramRun reference = RunLodforge({"/auto", console}, prefix);
  ASSERT_EQ(reference.exitCode, 0) << reference.err;
  const testing_support::FileStates built = TheaterFiles(console);

  for (bool autoRun : {false, true}) {
    SCOPED_TRACE(autoRun ? "/auto" : "Create");
    const std::string dir = Copy(fresh, autoRun ? "auto" : "create");
    std::vector<std::string> args = {dir};
    if (autoRun) args.insert(args.begin(), "/auto");
    RunningLodforge program(args, prefix, kOneThread);
    HWND dialog = program.Dialog();
    ASSERT_NE(dialog, nullptr);
    if (!autoRun) {
      EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
      EXPECT_EQ(ControlText(dialog, IDC_PASS_TEXT), "") << "a build started unasked";
      ASSERT_TRUE(testing_support::PostClick(dialog, IDOK));
    }
    ASSERT_TRUE(testing_support::WaitUntil([&] { return !ControlText(dialog, IDC_PASS_TEXT).empty(); }, kWait))
        << "no build started";
    EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
    EXPECT_TRUE(Shown(dialog, IDC_PROGRESS));
    EXPECT_TRUE(Shown(dialog, IDC_ANIMATION));

    // The pass texts seen until the dialog closes: each one of the build's, in order.
    std::vector<std::string> seen;
    bool barInRange = true;
    testing_support::WaitUntil(
        [&] {
          if (!::IsWindowVisible(dialog)) return true;
          const std::string text = ControlText(dialog, IDC_PASS_TEXT);
          if (!text.empty() && (seen.empty() || seen.back() != text)) seen.push_back(text);
          if (const auto bar = testing_support::ProgressBar(::GetDlgItem(dialog, IDC_PROGRESS)))
            barInRange = barInRange && bar->low == 0 && bar->position >= 0 && bar->position <= bar->high;
          return false;
        },
        kBuildWait);
    EXPECT_TRUE(barInRange);
    ASSERT_GE(seen.size(), 2u) << "the pass text did not change";
    std::string shown;
    for (const std::string& text : seen) shown += "\n  " + text;
    SCOPED_TRACE("pass texts seen:" + shown);
    std::size_t next = 0;
    for (const std::string& text : seen) {
      const auto at = std::find(kPassTexts.begin() + static_cast<std::ptrdiff_t>(next), kPassTexts.end(), text);
      ASSERT_NE(at, kPassTexts.end()) << "not a pass text, or out of order: " << text;
      next = static_cast<std::size_t>(at - kPassTexts.begin()) + 1;
    }

    const std::optional<ProgramRun> run = program.Finish(kBuildWait);
    ASSERT_TRUE(run) << "the program did not end after its build";
    EXPECT_EQ(run->exitCode, 0) << run->err;
    EXPECT_EQ(Differences(built, TheaterFiles(dir)), "");
  }
}

// Cancel while idle closes at once with nothing written; during a build the first Cancel
// stops it, "Failed..." shows and the dialog stays open with every file as it was, and
// the second closes it. Escape and the close box are Cancel too.
TEST_F(Win32Lodforge, CancelEscapeAndTheCloseBoxStopABuildAndClose) {
  const std::string fresh = MakeFixture(temp / "fresh", kSlowBlocks);
  const testing_support::FileStates before = TheaterFiles(fresh);
  int n = 0;
  for (const CancelWay& way : kCancelWays) {
    SCOPED_TRACE(way.name);
    {
      SCOPED_TRACE("idle");
      const std::string dir = Copy(fresh, "t" + std::to_string(n++));
      RunningLodforge program({dir}, prefix);
      HWND dialog = program.Dialog();
      ASSERT_NE(dialog, nullptr);
      way.press(dialog);
      const std::optional<ProgramRun> run = program.Finish();
      ASSERT_TRUE(run) << "an idle dialog did not close";
      EXPECT_EQ(run->exitCode, 0) << run->err;
      EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
    }
    {
      SCOPED_TRACE("during a build");
      const std::string dir = Copy(fresh, "t" + std::to_string(n++));
      RunningLodforge program({"/auto", dir}, prefix, kOneThread);
      HWND dialog = program.Dialog();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(WaitForText(dialog, IDC_PASS_TEXT, builder::kGenerateLevel1, kWait));
      way.press(dialog);
      ASSERT_TRUE(WaitForText(dialog, IDC_PASS_TEXT, kFailedText)) << ControlText(dialog, IDC_PASS_TEXT);
      EXPECT_FALSE(Shown(dialog, IDC_ANIMATION));
      EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(dialog, IDOK)));
      // Still open: a stopped build leaves the dialog to the user.
      EXPECT_FALSE(program.Finish(1s).has_value());
      EXPECT_TRUE(::IsWindowVisible(dialog));
      EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
      EXPECT_TRUE(TemporariesBelow(dir).empty());
      way.press(dialog);
      const std::optional<ProgramRun> run = program.Finish();
      ASSERT_TRUE(run) << "the second Cancel did not close";
      EXPECT_EQ(run->exitCode, 0) << run->err;
      EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
    }
  }
}

// A missing level 2 is told in the program's box, without an icon; after OK the program
// ends with exit code 1 and has written nothing.
TEST_F(Win32Lodforge, AMissingLevel2EndsWithItsBoxAndExitCodeOne) {
  const std::string dir = MakeFixture(temp / "theater", 2);
  fs::remove(dir + "/terrain/theater.l2");
  const testing_support::FileStates before = TheaterFiles(dir);
  RunningLodforge program({"/auto", dir}, prefix);
  HWND box = program.Window(kProgramName);
  ASSERT_NE(box, nullptr) << "no box titled " << kProgramName;
  EXPECT_EQ(testing_support::MessageBoxText(box),
            platform::FormatText(kNoLevel2File, {platform::JoinPathAlways(dir, "terrain/theater.l2")}));
  EXPECT_EQ(testing_support::MessageBoxIcon(box), std::optional(platform::MessageIcon::None));
  EXPECT_EQ(::GetWindow(box, GW_OWNER), program.Dialog()) << "the box is not the dialog's";
  ASSERT_TRUE(testing_support::ClickButton(box, IDOK));
  const std::optional<ProgramRun> run = program.Finish();
  ASSERT_TRUE(run) << "the quit request did not end the program";
  EXPECT_EQ(run->exitCode, 1) << run->err;
  EXPECT_EQ(Differences(before, TheaterFiles(dir)), "");
}

}  // namespace
}  // namespace lodforge
