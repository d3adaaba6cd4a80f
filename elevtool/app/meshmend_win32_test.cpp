// The real meshmend.exe in its Win32 windows, driven from outside through their messages:
// the main window and its progress dialog as laid out, the stages as a run goes, a run
// ending by itself as the console's does, Abort and the close box at each kind of stage
// leaving every level whole, a failing open's box and the box before any window.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/testing/meshmend_run.h"
#include "elevtool/elevtool_texts.h"
#include "platform/path_text.h"
#include "platform/testing/temp_dir.h"
#include "platform/testing/running_program_win32.h"
#include "platform/testing/win32_window_driver.h"
#include "platform/text_util.h"
#include "tools/theater_fixture.h"

namespace {

namespace fs = std::filesystem;
namespace texts = elevtool::texts;
using namespace std::chrono_literals;
using meshmend_testing::FilesBelow;
using meshmend_testing::FileState;
using meshmend_testing::Installation;
using meshmend_testing::LevelName;
using meshmend_testing::RunOptions;
using meshmend_testing::RunResult;
using meshmend_testing::Stage;
using testing_support::TempDir;

using Files = std::map<std::string, FileState>;

// Long enough for Wine to start a program and make its first window on a loaded machine.
constexpr auto kWindowWait = 60s;
// The most a whole run of the fixtures may take under Wine.
constexpr auto kRunWait = 300s;

constexpr int kAbortId = IDCANCEL;
constexpr int kBarId = 24101;
constexpr int kCounterId = 24102;
constexpr int kStageId = 24103;
constexpr int kDescriptionId = 128;

/// meshmend started with the Win32 front end on a thread of the test; a case that fails
/// before the program ends cancels its boxes and then ends it, rather than wait for it.
class WindowedRun {
 public:
  WindowedRun(const std::vector<std::string>& args, RunOptions options)
      : program_([args, options] { return meshmend_testing::RunProgram(args, options); }, kWindowWait) {}

  /// The program's main window, titled `title`; nullptr when it did not come.
  HWND MainWindow(const std::string& title) { return testing_support::WaitForWindow(title, kWindowWait); }
  /// How the program ended; nullopt when it did not end within `timeout` (it is then ended).
  std::optional<RunResult> Wait(std::chrono::seconds timeout = kRunWait) { return program_.Finish(timeout); }

 private:
  testing_support::RunningProgram program_;
};

/// The progress dialog of the main window `window`, its one dialog child, once it shows
/// (the window shows first); nullptr when it does not come.
HWND DialogOf(HWND window) {
  HWND dialog = nullptr;
  testing_support::WaitUntil(
      [&] {
        for (HWND child = ::GetWindow(window, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
          if (testing_support::WindowClass(child) == "#32770" && ::IsWindowVisible(child)) dialog = child;
        return dialog != nullptr;
      },
      kWindowWait);
  return dialog;
}

/// The text of the control `id` of `dialog` in one read, never torn by a change; empty once
/// the dialog is gone.
std::string ControlText(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  return control != nullptr ? testing_support::WindowTextInOneRead(control) : std::string();
}

/// Every stage of a normals run, in order.
std::vector<std::string> NormalsRunStages() {
  std::vector<std::string> stages;
  for (int level = 0; level <= 5; ++level)
    for (std::string_view format : {texts::kStageBuildMatrix, texts::kStageNormals, texts::kStageSaveLevel})
      stages.push_back(Stage(format, level));
  return stages;
}

/// Where `stage` comes in a normals run; -1 for no stage of it.
int StageIndex(const std::string& stage) {
  const std::vector<std::string> stages = NormalsRunStages();
  const auto at = std::find(stages.begin(), stages.end(), stage);
  return at == stages.end() ? -1 : static_cast<int>(at - stages.begin());
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

/// What the layout test reads of the main window and its dialog, read in one go before the
/// checks so that they take none of the start timer's second.
struct WindowAtStart {
  std::string windowClass;
  LONG dialogStyle = 0;
  RECT client{};
  std::vector<testing_support::ChildControl> children;
  std::optional<testing_support::ProgressBarColours> colours;
  std::optional<testing_support::ProgressBarState> bar;
  RECT frame{};
  RECT dialogFrame{};
};

WindowAtStart ReadWindowAtStart(HWND window, HWND dialog) {
  WindowAtStart read;
  read.windowClass = testing_support::WindowClass(window);
  read.dialogStyle = ::GetWindowLongW(dialog, GWL_STYLE);
  ::GetClientRect(dialog, &read.client);
  read.children = testing_support::ChildControls(dialog);
  HWND bar = ::GetDlgItem(dialog, kBarId);
  read.colours = testing_support::ProgressBarColoursOf(bar);
  read.bar = testing_support::ProgressBar(bar);
  ::GetWindowRect(window, &read.frame);
  ::GetWindowRect(dialog, &read.dialogFrame);
  return read;
}

// The window is of class MainWindow; the dialog a child without a caption; every control of the documented kind, id, text
// and place (in dialog units of its font); the bar blue on light blue at 0; the window
// fitted to the dialog at (300, 200).
void ExpectTheDocumentedLayout(const WindowAtStart& read) {
  EXPECT_EQ(read.windowClass, "MainWindow");
  EXPECT_TRUE(read.dialogStyle & WS_CHILD);
  EXPECT_FALSE((read.dialogStyle & WS_CAPTION) == WS_CAPTION);

  // Dialog units of the dialog's font, "MS Sans Serif" 8.
  const auto units = [](int x, int y, int width, int height) {
    return testing_support::DialogUnitsInPixels(x, y, width, height, L"MS Sans Serif", 8);
  };
  EXPECT_TRUE(SameRect(read.client, units(0, 0, 252, 195))) << Describe(read.client);
  const struct {
    int id;  // 0: found by its text (it has no id)
    const char* className;
    std::string text;
    LONG kind;  // the style bits that tell the control's kind; -1: none to check
    RECT at;    // dialog units: x, y, width, height
  } controls[] = {
      {kAbortId, "Button", std::string(texts::kAbortButton), BS_PUSHBUTTON, {101, 172, 50, 16}},
      {kBarId, "msctls_progress32", "", -1, {30, 145, 192, 13}},
      {kStageId, "Static", "", SS_CENTER, {30, 125, 138, 13}},
      {kCounterId, "Static", "", SS_CENTER, {176, 125, 46, 13}},
      {kDescriptionId, "Static", std::string(texts::kInitialDescription), SS_CENTER, {52, 56, 150, 27}},
      {0, "Button", "", BS_GROUPBOX, {25, 110, 202, 57}},
      {0, "Button", std::string(texts::kDialogFrameTitle), BS_GROUPBOX, {25, 8, 202, 98}},
      {0, "Static", std::string(texts::kDialogTitleText), SS_CENTER, {52, 23, 150, 31}},
      {0, "Static", std::string(meshmend::kCreditLine), SS_CENTER, {52, 85, 150, 11}},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.id != 0 ? std::to_string(c.id) : c.text);
    const testing_support::ChildControl* found = nullptr;
    for (const auto& child : read.children)
      if (c.id != 0 ? child.id == c.id : (child.id == -1 && child.className == c.className && child.text == c.text))
        found = &child;
    ASSERT_NE(found, nullptr) << [&] {
      std::string all;
      for (const auto& child : read.children) all += child.className + " " + std::to_string(child.id) + " [" + child.text + "]\n";
      return all;
    }();
    EXPECT_EQ(found->className, c.className);
    EXPECT_EQ(found->text, c.text);
    if (c.kind >= 0) {
      EXPECT_EQ(found->style & (c.className == std::string("Static") ? SS_TYPEMASK : BS_TYPEMASK), c.kind);
    }
    const RECT expected = units(c.at.left, c.at.top, c.at.right, c.at.bottom);
    const RECT shown = testing_support::RectInParent(found->window);
    EXPECT_TRUE(SameRect(shown, expected)) << Describe(shown) << " not " << Describe(expected);
  }

  ASSERT_TRUE(read.colours);
  EXPECT_EQ(read.colours->bar, RGB(0, 0, 255));
  EXPECT_EQ(read.colours->background, RGB(128, 128, 255));
  ASSERT_TRUE(read.bar);
  EXPECT_EQ(read.bar->position, 0);

  EXPECT_EQ(read.frame.left, 300);
  EXPECT_EQ(read.frame.top, 200);
  EXPECT_EQ(read.frame.right - read.frame.left,
            read.dialogFrame.right - read.dialogFrame.left + 4 * ::GetSystemMetrics(SM_CXEDGE));
  EXPECT_EQ(read.frame.bottom - read.frame.top, read.dialogFrame.bottom - read.dialogFrame.top +
                                                    4 * ::GetSystemMetrics(SM_CYEDGE) +
                                                    ::GetSystemMetrics(SM_CYCAPTION));
}

class MeshmendWin32 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
    fs::create_directories(work);
  }
  /// The current theater: `blocks` level-2 blocks with all six levels.
  void MakeTheater(int blocks) {
    fixtures::MakeTheaterOptions options;
    options.dir = theater;
    options.blocks = blocks;
    options.allLevels = true;
    std::string error;
    ASSERT_TRUE(fixtures::MakeTheater(options, &error)) << error;
  }
  RunOptions Options(std::vector<std::string> env = {}) const {
    RunOptions options;
    options.cwd = work;
    options.prefix = installation.Prefix();
    options.ui = "win32";
    options.env = std::move(env);
    return options;
  }
  /// The theater's files after a console run of `args` on a copy of it as it is now.
  Files ConsoleRun(const std::vector<std::string>& args) {
    return meshmend_testing::FinishedConsoleRun(args, installation, "Fixture", dir.Path());
  }

  TempDir dir;
  Installation installation{dir / "prefix"};
  std::string theater = installation.Theater("Fixture");
  std::string work = dir / "work";
};

// ---- The windows ---------------------------------------------------------------------

// The main window is of class MainWindow, titled with the theater directory, and holds
// the progress dialog LODInstallerDlg: every control of the documented kind, id, text and
// place (in dialog units of its font), the bar blue on light blue at 0; the window fitted
// to the dialog at (300, 200). Abort before the first job ends the program untouched.
TEST_F(MeshmendWin32, TheWindowHoldsTheProgressDialogAsDocumented) {
  MakeTheater(16);
  const Files before = FilesBelow(theater);
  // The start timer leaves a second before the first job, which a heavily loaded machine
  // may take to find and read the window. A run whose first job began while the window was
  // read does not show the window at rest: it is stopped and run again on a new theater.
  constexpr int kAttempts = 5;
  bool readAtRest = false;
  for (int attempt = 1; attempt <= kAttempts && !readAtRest; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    if (attempt > 1) {
      fs::remove_all(theater);
      MakeTheater(16);
    }
    WindowedRun run({}, Options());
    HWND window = run.MainWindow(theater);
    ASSERT_NE(window, nullptr) << "no window titled " << theater;
    HWND dialog = DialogOf(window);
    ASSERT_NE(dialog, nullptr);
    const WindowAtStart read = ReadWindowAtStart(window, dialog);
    // The stage text is set when the first job begins and stays until the run ends.
    readAtRest =
        ::IsWindow(dialog) && ControlText(dialog, kStageId).empty() && ControlText(dialog, kCounterId).empty();
    if (readAtRest) {
      ExpectTheDocumentedLayout(read);
      // At rest, before the start timer fires: no job has begun, the program just ends.
      ASSERT_TRUE(testing_support::ClickButton(dialog, kAbortId));
    } else {
      testing_support::ClickButton(dialog, kAbortId);  // unless the run has ended already
    }
    const std::optional<RunResult> ended = run.Wait();
    ASSERT_TRUE(ended) << "the program did not end after Abort";
    EXPECT_EQ(ended->exitCode, 1) << ended->err;
    if (readAtRest) {
      EXPECT_EQ(FilesBelow(theater), before);
    }
  }
  EXPECT_TRUE(readAtRest) << "the first job began before the window was read, in " << kAttempts << " runs";
}

// ---- A run to its end ----------------------------------------------------------------

// A normals run goes through its stages in order, each shown with its range (level 0's
// matrix its blocks, its normals its posts) and its counter beginning at "0"; the program
// ends by itself with 1, every file as a console run leaves it.
TEST_F(MeshmendWin32, ANormalsRunShowsItsStagesAndEndsAsTheConsolesDoes) {
  MakeTheater(16);
  const Files console = ConsoleRun({});
  WindowedRun run({}, Options({"THEATER_THREADS=1"}));
  HWND window = run.MainWindow(theater);
  ASSERT_NE(window, nullptr) << "no window titled " << theater;
  HWND dialog = DialogOf(window);
  ASSERT_NE(dialog, nullptr);
  HWND bar = ::GetDlgItem(dialog, kBarId);

  const std::vector<std::string> expected = NormalsRunStages();
  // A stage of a small level may come and go between two looks: what is seen must come in
  // order.
  std::vector<std::string> seen;
  std::map<std::string, int> ranges;
  std::vector<std::string> counterAtStart;
  // Each look reads the range, the stage, the counter, then the range and stage again: a
  // range is the stage's when neither changed meanwhile.
  testing_support::WaitUntil(
      [&] {
        const int high = testing_support::ProgressBar(bar).value_or(testing_support::ProgressBarState{}).high;
        const std::string stage = ControlText(dialog, kStageId);
        const std::string counter = ControlText(dialog, kCounterId);
        if (!::IsWindow(dialog)) return true;
        if (stage.empty()) return false;
        if (seen.empty() || seen.back() != stage) {
          seen.push_back(stage);
          counterAtStart.push_back(counter);
        }
        const std::optional<testing_support::ProgressBarState> again = testing_support::ProgressBar(bar);
        if (again && again->high == high && ControlText(dialog, kStageId) == stage)
          ranges[stage] = high;
        return false;
      },
      kRunWait);
  const std::optional<RunResult> ended = run.Wait();
  ASSERT_TRUE(ended) << "the run did not end";
  EXPECT_EQ(ended->exitCode, 1) << ended->err;

  std::size_t next = 0;
  for (const std::string& stage : seen) {
    while (next < expected.size() && expected[next] != stage) ++next;
    EXPECT_LT(next, expected.size()) << "unknown or out of order: " << stage;
  }
  EXPECT_FALSE(seen.empty());
  // Each range read is its stage's: the level's blocks squared, or its posts squared for
  // the normals (16 level-2 blocks: 64 blocks a side at level 0 down to 2 at level 5).
  std::map<std::string, int> expectedRanges;
  for (int level = 0, blocks = 64; level <= 5; ++level, blocks /= 2) {
    expectedRanges[Stage(texts::kStageBuildMatrix, level)] = blocks * blocks;
    expectedRanges[Stage(texts::kStageNormals, level)] = blocks * blocks * 256;
    expectedRanges[Stage(texts::kStageSaveLevel, level)] = blocks * blocks;
  }
  EXPECT_FALSE(ranges.empty());
  for (const auto& [stage, range] : ranges) EXPECT_EQ(range, expectedRanges[stage]) << stage;
  for (const std::string& counter : counterAtStart)
    EXPECT_FALSE(counter.empty() || counter.find_first_not_of("0123456789") != std::string::npos) << counter;
  EXPECT_EQ(FilesBelow(theater), console);
}

// ---- Abort ---------------------------------------------------------------------------

enum class Stop { AbortButton, CloseBox };

/// The close box as the user presses it, waited for like a click.
void PressCloseBox(HWND window) {
  DWORD_PTR answer = 0;
  ::SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_CLOSE, 0, SMTO_ABORTIFHUNG, 5000, &answer);
}

// Abort, or the close box, at each kind of stage of a normals run (one thread, a theater
// large enough to find each stage of level 0 running; the smaller levels' stages are over
// before a click can be known to have landed in them): the run ends there and the
// program with 1; the level being worked on is as it was (while it is saved: as it was or
// whole), and the rest as they were. Every level is
// whole whenever the stop lands. A stage may end between the look that finds it and the
// click: only a stage still shown once the click has been handled is known to be the one
// it landed in, and a run where that is not so is made again.
TEST_F(MeshmendWin32, AbortAtEachKindOfStageLeavesEveryLevelWhole) {
  MakeTheater(32);
  const Files before = FilesBelow(theater);
  const Files finished = ConsoleRun({});
  for (int level = 0; level <= 5; ++level)
    ASSERT_NE(before.at(LevelName(level)), finished.at(LevelName(level))) << "the fixture must need mending";
  const std::string copy = dir / "pristine";
  fs::copy(theater, copy, fs::copy_options::recursive);
  const struct {
    const char* what;
    std::string stage;
    int level;        // the level being worked on
    bool mayBeSaved;  // that level may be whole and new
    Stop stop;
  } cases[] = {
      {"building level 0's matrix", Stage(texts::kStageBuildMatrix, 0), 0, false, Stop::AbortButton},
      {"normals of level 0", Stage(texts::kStageNormals, 0), 0, false, Stop::AbortButton},
      {"saving level 0", Stage(texts::kStageSaveLevel, 0), 0, true, Stop::AbortButton},
      {"the close box during the normals of level 0", Stage(texts::kStageNormals, 0), 0, false, Stop::CloseBox},
      {"the close box while level 0 is saved", Stage(texts::kStageSaveLevel, 0), 0, true, Stop::CloseBox},
  };
  constexpr int kAttempts = 5;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool landed = false;
    for (int attempt = 1; attempt <= kAttempts && !landed; ++attempt) {
      SCOPED_TRACE("attempt " + std::to_string(attempt));
      fs::remove_all(theater);
      fs::copy(copy, theater, fs::copy_options::recursive);
      WindowedRun run({}, Options({"THEATER_THREADS=1"}));
      HWND window = run.MainWindow(theater);
      ASSERT_NE(window, nullptr) << "no window titled " << theater;
      HWND dialog = DialogOf(window);
      ASSERT_NE(dialog, nullptr);
      // The stage, or one after it when it went by unseen.
      std::string shown;
      testing_support::WaitUntil(
          [&] {
            shown = ControlText(dialog, kStageId);
            return StageIndex(shown) >= StageIndex(c.stage) || !::IsWindow(dialog);
          },
          kRunWait);
      if (c.stop == Stop::AbortButton) {
        testing_support::ClickButton(dialog, kAbortId);
      } else {
        PressCloseBox(window);
      }
      const std::string afterClick = ControlText(dialog, kStageId);
      landed = shown == c.stage && afterClick == c.stage;
      const std::optional<RunResult> ended = run.Wait();
      ASSERT_TRUE(ended) << "the program did not end";
      EXPECT_EQ(ended->exitCode, 1) << ended->err;

      const Files after = FilesBelow(theater);
      for (int level = 0; level <= 5; ++level) {
        SCOPED_TRACE(LevelName(level));
        const FileState& now = after.at(LevelName(level));
        const FileState& old = before.at(LevelName(level));
        const FileState& done = finished.at(LevelName(level));
        if (!landed) {
          EXPECT_TRUE(now == old || now == done);
        } else if (level < c.level) {
          EXPECT_EQ(now, done);
        } else if (level == c.level && c.mayBeSaved) {
          EXPECT_TRUE(now == old || now == done);
        } else {
          EXPECT_EQ(now, old);
        }
      }
      // The offset files and the rest go with their levels or stay.
      for (const auto& [name, state] : after) {
        if (name.find("theater.l") == std::string::npos) {
          EXPECT_TRUE(state == before.at(name) || state == finished.at(name)) << name;
        }
      }
      EXPECT_EQ(meshmend_testing::TemporariesBelow(theater), std::vector<std::string>{});
    }
    EXPECT_TRUE(landed) << "no stop landed in " << c.stage << " in " << kAttempts << " runs";
  }
}

// The subcommand form in the window: 0 finished, 130 for Abort (before the first job
// too), each leaving the levels a finished or stopped run leaves: the levels before the
// stop done, every level whole.
TEST_F(MeshmendWin32, TheSubcommandFormsExitCodeTellsHowTheRunEnded) {
  MakeTheater(16);
  const Files before = FilesBelow(theater);
  const Files finished = ConsoleRun({});
  const std::string copy = dir / "pristine";
  fs::copy(theater, copy, fs::copy_options::recursive);
  const struct {
    const char* what;
    std::string abortAt;  // "start": before the start timer fires; empty: no Abort
    int exitCode;
    int levelsDone;       // levels as the finished run leaves them; the rest whole
    bool restUnchanged;
  } cases[] = {
      {"finished", "", 0, 6, true},
      {"Abort during the normals of level 1", Stage(texts::kStageNormals, 1), 130, 1, false},
      {"Abort before the first job", "start", 130, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(theater);
    fs::copy(copy, theater, fs::copy_options::recursive);
    WindowedRun run({"normals", "--theater", theater}, Options({"THEATER_THREADS=1"}));
    HWND window = run.MainWindow(theater);
    ASSERT_NE(window, nullptr) << "no window titled " << theater;
    HWND dialog = DialogOf(window);
    ASSERT_NE(dialog, nullptr);
    if (!c.abortAt.empty()) {
      if (c.abortAt != "start") {
        // The stage, or one after it when it went by unseen.
        ASSERT_TRUE(testing_support::WaitUntil(
            [&] { return StageIndex(ControlText(dialog, kStageId)) >= StageIndex(c.abortAt); }, kRunWait))
            << "never saw " << c.abortAt;
      }
      ASSERT_TRUE(testing_support::ClickButton(dialog, kAbortId));
    }
    const std::optional<RunResult> ended = run.Wait();
    ASSERT_TRUE(ended) << "the program did not end";
    EXPECT_EQ(ended->exitCode, c.exitCode) << ended->err;
    const Files after = FilesBelow(theater);
    for (int level = 0; level <= 5; ++level) {
      const std::string name = LevelName(level);
      if (level < c.levelsDone) {
        EXPECT_EQ(after.at(name), finished.at(name)) << name;
      } else if (c.restUnchanged) {
        EXPECT_EQ(after.at(name), before.at(name)) << name;
      } else {
        EXPECT_TRUE(after.at(name) == before.at(name) || after.at(name) == finished.at(name)) << name;
      }
    }
  }
}

// ---- Boxes ---------------------------------------------------------------------------

// A level that cannot be opened: the box the engine gives (caption, text with the path,
// icon), modal to the main window; the run ends once it is answered, the levels before
// it done.
TEST_F(MeshmendWin32, AFailingOpenShowsItsBoxOverTheWindowAndEndsTheRun) {
  MakeTheater(8);
  const Files finished = ConsoleRun({});
  const std::string missing = platform::JoinPath(theater, "terrain/theater.l3");
  fs::remove(missing);
  WindowedRun run({}, Options());
  HWND window = run.MainWindow(theater);
  ASSERT_NE(window, nullptr) << "no window titled " << theater;
  const std::string text = platform::FormatText(texts::kOpenL2.text, {missing});
  HWND box = testing_support::WaitForMessageBox(texts::kOpenL2.caption, text, kRunWait);
  ASSERT_NE(box, nullptr) << "no box saying " << text;
  EXPECT_EQ(testing_support::ProcessOfWindow(box), testing_support::ProcessOfWindow(window));
  EXPECT_EQ(::GetWindow(box, GW_OWNER), window);
  EXPECT_EQ(testing_support::MessageBoxIconOnScreen(box, 10s), platform::MessageIcon::Error);
  ASSERT_TRUE(testing_support::ClickButton(box, IDOK));
  const std::optional<RunResult> ended = run.Wait();
  ASSERT_TRUE(ended) << "the run did not end after the box";
  EXPECT_EQ(ended->exitCode, 1) << ended->err;
  const Files after = FilesBelow(theater);
  for (int level = 0; level <= 2; ++level) EXPECT_EQ(after.at(LevelName(level)), finished.at(LevelName(level)));
}

// A missing map file name is told before any window exists: a box of its own with the
// system's caption and no icon, and the program ends with 1 once it is answered.
TEST_F(MeshmendWin32, NoMapFileIsToldBeforeAnyWindow) {
  WindowedRun run({"~Elev=2", "0", "3000"}, Options());
  HWND box = testing_support::WaitForMessageBox(texts::kNoMapFile.caption, texts::kNoMapFile.text, kWindowWait);
  ASSERT_NE(box, nullptr) << "no box saying " << texts::kNoMapFile.text;
  EXPECT_EQ(::GetWindow(box, GW_OWNER), nullptr);
  // No icon: the box's icon control holds no handle, which reads alike in any process
  // (Wine's box keeps the control shown though empty, which the screen cannot tell).
  EXPECT_EQ(testing_support::MessageBoxIcon(box), platform::MessageIcon::None);
  const HWND mainWindow = ::FindWindowW(L"MainWindow", nullptr);
  EXPECT_TRUE(mainWindow == nullptr || testing_support::ProcessOfWindow(mainWindow) != testing_support::ProcessOfWindow(box));
  ASSERT_TRUE(testing_support::ClickButton(box, IDOK));
  const std::optional<RunResult> ended = run.Wait();
  ASSERT_TRUE(ended) << "the program did not end after the box";
  EXPECT_EQ(ended->exitCode, 1) << ended->err;
}

}  // namespace
