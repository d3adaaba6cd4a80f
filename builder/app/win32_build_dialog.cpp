/*
 * Shows the build dialog as a modeless Win32 window with a message loop of its own, and passes
 * button presses, the close box and the posted auto-start on to a BuildDialog, which calls back
 * into the setters here to change the controls. A build runs inside one of those handlers, so
 * while it lasts PumpMessages stands in for the loop in RunModal. Both hand their messages to
 * Dispatch and share quitTaken_, so a quit request taken by either one ends the run.
 */
#include "builder/app/win32_build_dialog.h"

#include <commctrl.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "builder/app/app_texts.h"
#include "builder/app/lodforge_resources.h"
#include "builder/app/texture_warnings.h"
#include "builder/app/theater_build_job.h"
#include "platform/wide_text_win32.h"
#include "platform/win32_folder_chooser.h"

namespace lodforge {

namespace {

// The dialog manager also sends IDCANCEL for Escape and the close box, so the two ids cover those
// as well.
INT_PTR CALLBACK AboutProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        ::EndDialog(window, LOWORD(wParam));
        return TRUE;
      }
      return FALSE;
    default: return FALSE;
  }
}

// Loads the icon at the size given by two system metrics. It is loaded without LR_SHARED, so the
// caller owns the handle and has to destroy it.
HICON LoadProgramIcon(HINSTANCE instance, int widthMetric, int heightMetric) {
  return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM), IMAGE_ICON,
                                         ::GetSystemMetrics(widthMetric), ::GetSystemMetrics(heightMetric), 0));
}

void SetText(HWND control, std::string_view text) {
  ::SetWindowTextW(control, platform::WideFromUtf8(text).c_str());
}

}  // namespace

Win32BuildDialog::Win32BuildDialog() : instance_(::GetModuleHandleW(nullptr)) {}

Win32BuildDialog::~Win32BuildDialog() {
  // The window goes before the icons it was given. After RunModal window_ is null again, so
  // nothing is destroyed twice.
  if (window_ != nullptr) ::DestroyWindow(window_);
  if (bigIcon_ != nullptr) ::DestroyIcon(bigIcon_);
  if (smallIcon_ != nullptr) ::DestroyIcon(smallIcon_);
}

bool Win32BuildDialog::RunModal(BuildDialog& dialog, const RegistryDirs& registryDirs) {
  dialog_ = &dialog;
  registryDirs_ = &registryDirs;
  // The progress and animation classes have to be registered before a template that uses them is
  // created.
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
  ::InitCommonControlsEx(&classes);
  // WM_INITDIALOG arrives before this call returns, so all of OnInitDialog runs inside it. dialog_
  // and registryDirs_ must be set by now, and `this` travels as the parameter for DialogProc to
  // pick up.
  if (::CreateDialogParamW(instance_, MAKEINTRESOURCEW(IDD_BUILD_DIALOG), nullptr, DialogProc,
                           reinterpret_cast<LPARAM>(this)) == nullptr) {
    // Gone during its initialisation, after the chooser was asked: it ran, and ended.
    const bool initialised = window_ != nullptr;
    // The handle is dead already; clearing it keeps the destructor from using it.
    window_ = nullptr;
    return initialised;
  }
  // The dialog's own modal loop: it ends with the dialog or with the quit request, which
  // a progress step may have taken from the queue already.
  while (!ended_ && !quitTaken_) {
    MSG message;
    // GetMessageW answers -1 on an error and 0 for WM_QUIT, so the result can't be tested as a
    // plain true or false.
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      quitTaken_ = true;
      break;
    }
    Dispatch(message);
  }
  ::DestroyWindow(window_);
  window_ = nullptr;
  // A box shown from here on must not name the destroyed window as its owner.
  messages_.SetOwner(nullptr);
  return true;
}

// Ties the window to its object: WM_INITDIALOG stores the pointer in DWLP_USER, and later messages
// read it back. A few messages, such as WM_SETFONT, come before that, find null there and get the
// default handling.
INT_PTR CALLBACK Win32BuildDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* self = reinterpret_cast<Win32BuildDialog*>(lParam);
    // Set before Handle runs, since OnInitDialog needs it. RunModal also reads it to tell a dialog
    // that ended while starting from one that was never made.
    self->window_ = window;
  }
  auto* self = reinterpret_cast<Win32BuildDialog*>(::GetWindowLongPtrW(window, DWLP_USER));
  return self == nullptr ? FALSE : self->Handle(message, wParam, lParam);
}

INT_PTR Win32BuildDialog::Handle(UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: dialog_->OnCreate(); return TRUE;
        case IDCANCEL: dialog_->OnCancelPressed(); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: dialog_->OnCancelPressed(); return TRUE;
    case WM_AUTO_START: dialog_->OnCreate(); return TRUE;
    // Ids 16 to 31 all reduce to 16, the about entry's command. Other system commands, such as
    // move or close, get FALSE and keep their default action.
    case WM_SYSCOMMAND:
      // The system keeps the low four bits of a command id for itself.
      if ((wParam & 0xFFF0) != IDM_ABOUTBOX) return FALSE;
      ::DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_ABOUTBOX), window_, AboutProc, 0);
      return TRUE;
    case WM_PAINT: return PaintMinimised() ? TRUE : FALSE;
    // One of the few messages whose answer is the dialog procedure's own return value, so
    // DWLP_MSGRESULT is not needed.
    case WM_QUERYDRAGICON: return reinterpret_cast<INT_PTR>(bigIcon_);
    default: return FALSE;
  }
}

void Win32BuildDialog::OnInitDialog() {
  messages_.SetOwner(window_);
  // FALSE asks for this window's own copy of the menu, which may be changed; TRUE would reset it.
  if (HMENU menu = ::GetSystemMenu(window_, FALSE); menu != nullptr) {
    wchar_t entry[256] = {};
    if (::LoadStringW(instance_, IDS_ABOUTBOX, entry, 256) > 0) {
      ::AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      ::AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, entry);
    }
  }
  bigIcon_ = LoadProgramIcon(instance_, SM_CXICON, SM_CYICON);
  smallIcon_ = LoadProgramIcon(instance_, SM_CXSMICON, SM_CYSMICON);
  ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  // Comes last because the folder chooser can open in here, and the menu, the icons and the owner
  // of the boxes are then in place. The chooser lives only until this method returns.
  platform::Win32FolderChooser chooser(window_);
  dialog_->Initialise(*registryDirs_, chooser);
}

bool Win32BuildDialog::PaintMinimised() {
  // Leaves before BeginPaint, so that the area to redraw is still marked for the default painting.
  if (!::IsIconic(window_) || bigIcon_ == nullptr) return false;
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(window_, &paint);
  ::SendMessageW(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  ::GetClientRect(window_, &client);
  // Half the space left over goes before the icon, with an odd pixel rounded up: a client width of
  // 37 and an icon of 32 give (37 - 32 + 1) / 2 = 3.
  const int iconWidth = ::GetSystemMetrics(SM_CXICON);
  const int iconHeight = ::GetSystemMetrics(SM_CYICON);
  ::DrawIcon(dc, (client.right - client.left - iconWidth + 1) / 2, (client.bottom - client.top - iconHeight + 1) / 2,
             bigIcon_);
  ::EndPaint(window_, &paint);
  return true;
}

// IsDialogMessageW dispatches what it processes, so a message it has taken must not be dispatched
// again.
void Win32BuildDialog::Dispatch(MSG& message) {
  if (window_ != nullptr && ::IsDialogMessageW(window_, &message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

void Win32BuildDialog::SetDirectoryText(std::string_view text) { SetText(Control(IDC_DIRECTORY), text); }

void Win32BuildDialog::SetCreateEnabled(bool enabled) { ::EnableWindow(Control(IDOK), enabled ? TRUE : FALSE); }

void Win32BuildDialog::LoadAnimation() {
  ::SendMessageW(Control(IDC_ANIMATION), ACM_OPENW, reinterpret_cast<WPARAM>(instance_),
                 reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(IDR_BUSY_CLIP)));
}

void Win32BuildDialog::SetAnimationPlaying(bool playing) {
  HWND animation = Control(IDC_ANIMATION);
  if (playing) {
    ::ShowWindow(animation, SW_SHOW);
    // From the first frame to the last, repeated without end.
    ::SendMessageW(animation, ACM_PLAY, static_cast<WPARAM>(-1), MAKELPARAM(0, 0xFFFF));
  } else {
    ::SendMessageW(animation, ACM_STOP, 0, 0);
    ::ShowWindow(animation, SW_HIDE);
  }
}

void Win32BuildDialog::SetProgressVisible(bool visible) {
  ::ShowWindow(Control(IDC_PROGRESS), visible ? SW_SHOW : SW_HIDE);
}

// Both limits share one 32-bit parameter, 16 bits each, so 70000 arrives as 4464. The step is set
// to 1 because the control's default is 10.
void Win32BuildDialog::SetProgressRange(int range) {
  HWND bar = Control(IDC_PROGRESS);
  ::SendMessageW(bar, PBM_SETRANGE, 0, MAKELPARAM(0, range & 0xFFFF));
  ::SendMessageW(bar, PBM_SETPOS, 0, 0);
  ::SendMessageW(bar, PBM_SETSTEP, 1, 0);
}

void Win32BuildDialog::SetProgressPosition(int position) {
  ::SendMessageW(Control(IDC_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void Win32BuildDialog::StepProgress() { ::SendMessageW(Control(IDC_PROGRESS), PBM_STEPIT, 0, 0); }

void Win32BuildDialog::SetPassText(std::string_view text) { SetText(Control(IDC_PASS_TEXT), text); }

// Description writes to the same control as SetPassText, so the later of the two calls wins.
void Win32BuildDialog::SetCounterText(platform::ProgressField field, std::string_view text) {
  switch (field) {
    case platform::ProgressField::Counter: SetText(Control(IDC_TEXTURES_COUNTER), text); break;
    case platform::ProgressField::SecondCounter: SetText(Control(IDC_FAR_TILE_COUNTER), text); break;
    case platform::ProgressField::Description: SetText(Control(IDC_PASS_TEXT), text); break;
  }
}

// Takes only what is already queued and never waits for more. Handlers run nested in here: a press
// of Cancel reaches the dialog while the build is still on the stack.
void Win32BuildDialog::PumpMessages() {
  MSG message;
  while (!quitTaken_ && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // The quit request is the modal loop's: it ends the run once the build returns.
    if (message.message == WM_QUIT) {
      // The message is now gone from the queue, so this flag is what stops RunModal from waiting
      // for another.
      quitTaken_ = true;
      break;
    }
    Dispatch(message);
  }
}

// Posted, not called, so that the current handler can return before the build starts.
void Win32BuildDialog::PostAutoStart() { ::PostMessageW(window_, WM_AUTO_START, 0, 0); }

// The result is not needed here; RunWin32Builder asks the BuildDialog for it.
void Win32BuildDialog::EndDialog(DialogResult) {
  // Gone from the screen at once, as a closed dialog is; destroyed when the loop ends.
  ended_ = true;
  ::ShowWindow(window_, SW_HIDE);
}

// The code in the message is not read back by either loop; the program's exit code comes from
// BuildDialog::ExitCode.
void Win32BuildDialog::PostQuit(int exitCode) { ::PostQuitMessage(exitCode); }

// The view is declared first, and so destroyed last, because the job and the dialog are built on
// references to it.
std::optional<int> RunWin32Builder(const builder::BuilderCommandLine& line, const RegistryDirs& registryDirs) {
  Win32BuildDialog view;
  // A desktop user reads the file-check box, not stderr.
  TheaterBuildJob job(view.Messages(), RegistryNotesInBoxes::Yes);
  BuildDialog dialog(view, job);
  // Has to come before RunModal, which initialises the dialog while creating the window.
  dialog.ApplyCommandLine(line);
  if (!view.RunModal(dialog, registryDirs)) return std::nullopt;
  // A window shows no lines of its own: the warnings of a build that succeeded go to stderr.
  if (dialog.Result() == DialogResult::Ok)
    for (const std::string& warning : TextureWarningLines(job.Report())) std::fprintf(stderr, "%s\n", warning.c_str());
  return dialog.ExitCode();
}

}  // namespace lodforge
