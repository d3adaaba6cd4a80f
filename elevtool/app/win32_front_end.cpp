#include "elevtool/app/win32_front_end.h"

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "elevtool/app/app_texts.h"
#include "elevtool/app/engine_pump.h"
#include "elevtool/app/meshmend_resources.h"
#include "elevtool/app/win32_stage_bar.h"
#include "elevtool/elevtool_texts.h"
#include "elevtool/job_engine.h"
#include "platform/noted_messages.h"
#include "platform/wide_text_win32.h"

namespace meshmend {

namespace texts = elevtool::texts;

// The resource script spells the dialog's texts out; they must stay the program's own.
static_assert(texts::kAbortButton == MESHMEND_ABORT_TEXT);
static_assert(texts::kInitialDescription == MESHMEND_INITIAL_DESCRIPTION);
static_assert(texts::kDialogFrameTitle == MESHMEND_FRAME_TITLE);
static_assert(texts::kDialogTitleText == MESHMEND_TITLE_TEXT);
static_assert(kCreditLine == MESHMEND_CREDIT_LINE);

namespace {

constexpr wchar_t kWindowClass[] = L"MainWindow";
// The window's extra memory: the front end's pointer at offset 0, the rest unused.
constexpr int kWindowExtraBytes = 30;
constexpr int kFrontEndSlot = 0;
static_assert(kWindowExtraBytes >= static_cast<int>(sizeof(LONG_PTR)));

// Where the window is created, and where it sits once fitted to the dialog.
constexpr int kCreateX = 0;
constexpr int kCreateY = 60;
constexpr int kCreateWidth = 0;
constexpr int kCreateHeight = 60;
// While the theater is found: 70 % of the screen's width at (100, 0).
constexpr int kCreatedX = 100;
constexpr int kCreatedY = 0;
constexpr int kCreatedWidthPercent = 70;
constexpr int kWindowX = 300;
constexpr int kWindowY = 200;

constexpr UINT_PTR kStartTimerId = 99;
/// Posted by the engine's wake callback: the window thread pumps the engine.
constexpr UINT kWakeMessage = WM_APP + 1;

void SetControlText(HWND dialog, int id, std::string_view text) {
  ::SetDlgItemTextW(dialog, id, platform::WideFromUtf8(text).c_str());
}

LRESULT SendToBar(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return ::SendDlgItemMessageW(dialog, IDC_PROGRESS_BAR, message, wParam, lParam);
}

}  // namespace

/// The jobs' progress shown in the dialog; the engine calls it on the window thread only.
class Win32FrontEnd::DialogProgress final : public platform::Progress {
 public:
  explicit DialogProgress(Win32FrontEnd& frontEnd) : frontEnd_(frontEnd) {}
  void Begin(std::string_view title, int range) override {
    HWND dialog = frontEnd_.dialog_;
    if (dialog == nullptr) return;
    SendToBar(dialog, PBM_SETRANGE32, 0, range > 0 ? range : 0);
    SetControlText(dialog, IDC_STAGE_TEXT, title);
    SetControlText(dialog, IDC_COUNTER_TEXT, "0");
    SendToBar(dialog, PBM_SETPOS, 0, 0);
  }
  void SetPosition(int position) override {
    if (frontEnd_.dialog_ != nullptr) SendToBar(frontEnd_.dialog_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
  }
  void Step() override {
    // The bar wraps to its start past its end by itself.
    if (frontEnd_.dialog_ != nullptr) SendToBar(frontEnd_.dialog_, PBM_STEPIT, 0, 0);
  }
  void SetText(platform::ProgressField field, std::string_view text) override {
    if (frontEnd_.dialog_ == nullptr) return;
    SetControlText(frontEnd_.dialog_,
                   field == platform::ProgressField::Description ? IDC_DESCRIPTION : IDC_COUNTER_TEXT, text);
  }
  bool CancelRequested() override { return false; }

 private:
  Win32FrontEnd& frontEnd_;
};

Win32FrontEnd::Win32FrontEnd(HINSTANCE instance) : instance_(instance) {}

Win32FrontEnd::~Win32FrontEnd() {
  if (window_ != nullptr) ::DestroyWindow(window_);
}

bool Win32FrontEnd::CreateMainWindow() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.cbWndExtra = kWindowExtraBytes;
  windowClass.hInstance = instance_;
  windowClass.hIcon = ::LoadIconW(instance_, MAKEINTRESOURCEW(IDI_MESHMEND));
  // IDC_ ids are resource numbers, the same for LoadCursorA and LoadCursorW.
  windowClass.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  if (::RegisterClassExW(&windowClass) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  const std::wstring title = platform::WideFromUtf8(texts::kProgramTitle);
  // WM_NCCREATE keeps the handle in window_.
  return ::CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, kCreateX, kCreateY, kCreateWidth,
                           kCreateHeight, nullptr, nullptr, instance_, this) != nullptr;
}

void Win32FrontEnd::SetTitle(std::string_view title) {
  if (window_ != nullptr) ::SetWindowTextW(window_, platform::WideFromUtf8(title).c_str());
}

void Win32FrontEnd::Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) {
  ::ShowWindow(window_, SW_SHOWNORMAL);
  ::UpdateWindow(window_);
  dialog_ = ::CreateDialogParamW(instance_, IDD_PROGRESS_DIALOG, window_, DialogProc, reinterpret_cast<LPARAM>(this));
  if (dialog_ != nullptr) {
    FitToDialog(true);
    ::ShowWindow(dialog_, SW_SHOW);
  }
  ::SetForegroundWindow(window_);

  platform::Win32Messages modal(window_);
  DialogProgress progress(*this);
  // What discovery has to say goes to stderr as on the console, and into the box of a run
  // that then fails on one of those paths, where a desktop user reads it.
  const std::vector<platform::PathNote> notes = elevtool::DiscoveryNotes(theater);
  for (const platform::PathNote& note : notes) std::fprintf(stderr, "%s\n", note.text.c_str());
  platform::NotedMessages boxes(modal, notes);
  EnginePump pump([this] { EndRun(); });
  elevtool::JobEngine engine(settings, theater, elevtool::JobServices{boxes, progress});
  pump.Attach(engine);
  pump_ = &pump;

  // The engine may call this from the worker. A window already gone takes no message.
  const HWND target = window_;
  engine.SetWakeCallback([&pump, target] {
    if (pump.TakeWake()) ::PostMessageW(target, kWakeMessage, 0, 0);
  });
  ::SetTimer(window_, kStartTimerId, static_cast<UINT>(kStartTimerDelay.count()), nullptr);

  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  elevtool::RunOutcome outcome = engine.Outcome();
  if (!pump.Started()) outcome.end = elevtool::RunEnd::Interrupted;  // closed before the first job
  NoteOutcome(outcome);
  pump_ = nullptr;  // wakes still queued find no run
}

LRESULT CALLBACK Win32FrontEnd::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* frontEnd = static_cast<Win32FrontEnd*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    ::SetWindowLongPtrW(window, kFrontEndSlot, reinterpret_cast<LONG_PTR>(frontEnd));
    frontEnd->window_ = window;
  }
  auto* frontEnd = reinterpret_cast<Win32FrontEnd*>(::GetWindowLongPtrW(window, kFrontEndSlot));
  if (frontEnd == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
  return frontEnd->OnMessage(window, message, wParam, lParam);
}

LRESULT Win32FrontEnd::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_TAB_CLASSES};
      ::InitCommonControlsEx(&controls);
      const int width = ::GetSystemMetrics(SM_CXFULLSCREEN) * kCreatedWidthPercent / 100;
      ::SetWindowPos(window, nullptr, kCreatedX, kCreatedY, width, ::GetSystemMetrics(SM_CYFULLSCREEN),
                     SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      // The fit's own resize comes back here once; that one is let be.
      if (dialog_ != nullptr && !fitting_) {
        fitting_ = true;
        FitToDialog(false);
        fitting_ = false;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      ::BeginPaint(window, &paint);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_WINDOWPOSCHANGED:
      if (reinterpret_cast<const WINDOWPOS*>(lParam)->hwnd != window)
        ::SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    case WM_TIMER:
      if (wParam != kStartTimerId) break;
      ::KillTimer(window, kStartTimerId);
      if (pump_ != nullptr) pump_->Start();
      return 0;
    case kWakeMessage:
      if (pump_ != nullptr) pump_->Pump();
      return 0;
    case WM_CLOSE:
      // The close box is an Abort: the window goes once the run has let go of the level.
      if (pump_ == nullptr || pump_->Ended()) {
        ::DestroyWindow(window);
      } else {
        pump_->PressAbort();
      }
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      ::PostQuitMessage(0);
      return 0;
    default: break;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

INT_PTR CALLBACK Win32FrontEnd::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      StyleStageBar(::GetDlgItem(dialog, IDC_PROGRESS_BAR));
      return TRUE;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) != IDCANCEL) return FALSE;
      if (auto* frontEnd = reinterpret_cast<Win32FrontEnd*>(::GetWindowLongPtrW(dialog, DWLP_USER));
          frontEnd != nullptr && frontEnd->pump_ != nullptr)
        frontEnd->pump_->PressAbort();
      return TRUE;
    default: return FALSE;
  }
}

void Win32FrontEnd::FitToDialog(bool withMenuBar) {
  RECT dialog;
  if (!::GetWindowRect(dialog_, &dialog)) return;
  const int width = dialog.right - dialog.left + 4 * ::GetSystemMetrics(SM_CXEDGE);
  const int height = dialog.bottom - dialog.top + 4 * ::GetSystemMetrics(SM_CYEDGE) +
                     (withMenuBar ? ::GetSystemMetrics(SM_CYMENU) : 0) + ::GetSystemMetrics(SM_CYCAPTION);
  ::SetWindowPos(window_, nullptr, kWindowX, kWindowY, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FrontEnd::EndRun() {
  if (window_ != nullptr) ::KillTimer(window_, kStartTimerId);
  if (dialog_ != nullptr) ::DestroyWindow(dialog_);
  dialog_ = nullptr;
  // WM_DESTROY posts the quit message that ends Run's loop.
  if (window_ != nullptr) ::DestroyWindow(window_);
}

}  // namespace meshmend
