#pragma once
// Windows only: a test's hands on the windows a program shows: find a top-level window by
// its title, read its controls' texts and a message box's icon, click its buttons. Under
// Wine a window needs an X server, and every program of a prefix's session draws through
// the display its desktop found when the session's first program started: the tests run
// under tools/with_xvfb.sh, and a case without a display is skipped (WindowsCanBeShown).

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/messages.h"
#include "platform/win32_desktop.h"
#include "platform/wide_text_win32.h"

namespace testing_support {

/// Why a case that shows a window cannot run here.
inline constexpr std::string_view kNoWindows =
    "no window can be made here: under Wine the prefix's session must start with DISPLAY naming a running X "
    "server (run ctest under tools/with_xvfb.sh)";

/// Whether this session can make a top-level window (see platform/win32_desktop.h).
using platform::WindowsCanBeShown;

/// A window's or a control's text (WM_GETTEXT), as UTF-8. A window that does not answer
/// within a few seconds reads as empty.
inline std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) == 0) return {};
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  DWORD_PTR copied = 0;
  if (::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                            5000, &copied) == 0)
    return {};
  text.resize(static_cast<std::size_t>(copied));
  return platform::Utf8FromWide(text);
}

/// A window's class name, as UTF-8 ("Button", "Static", "#32770" for a dialog).
inline std::string WindowClass(HWND window) {
  wchar_t name[256] = {};
  const int length = ::GetClassNameW(window, name, 256);
  return platform::Utf8FromWide(std::wstring_view(name, length > 0 ? static_cast<std::size_t>(length) : 0));
}

/// The visible top-level window titled exactly `title` (UTF-8), of the process `process`
/// when it is not 0, waited for up to `timeout`; nullptr when none came. Visible: a dialog
/// shows itself only once its controls are filled in.
inline HWND WaitForWindow(std::string_view title, std::chrono::milliseconds timeout, DWORD process = 0) {
  struct Search {
    std::string title;
    DWORD process;
    HWND found;
  } search{std::string(title), process, nullptr};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    ::EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto& s = *reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          ::GetWindowThreadProcessId(window, &owner);
          if ((s.process != 0 && owner != s.process) || !::IsWindowVisible(window)) return TRUE;
          if (WindowText(window) != s.title) return TRUE;
          s.found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr || std::chrono::steady_clock::now() >= deadline) return search.found;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

/// Ends every shown dialog of the process `process` as its Cancel button would (a posted
/// WM_COMMAND IDCANCEL), so that a case that failed leaves no box waiting for a click.
inline void CancelDialogs(DWORD process) {
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        DWORD owner = 0;
        ::GetWindowThreadProcessId(window, &owner);
        if (owner == static_cast<DWORD>(data) && ::IsWindowVisible(window) && WindowClass(window) == "#32770")
          ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
        return TRUE;
      },
      static_cast<LPARAM>(process));
}

/// A child control as the driver lists it.
struct ChildControl {
  HWND window;
  /// "Button", "Static", "Edit", ...
  std::string className;
  /// GetDlgCtrlID: IDOK, IDYES, ... for a box's buttons; 0xFFFF for a static without one.
  int id;
  /// WM_GETTEXT, with a button's '&' mnemonic marks as written ("&Yes").
  std::string text;
  LONG style;
};

/// Every child control of `window`, its children's children too, in the order the system
/// enumerates them.
inline std::vector<ChildControl> ChildControls(HWND window) {
  std::vector<ChildControl> controls;
  ::EnumChildWindows(
      window,
      [](HWND child, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<ChildControl>*>(data)->push_back(
            {child, WindowClass(child), ::GetDlgCtrlID(child), WindowText(child), ::GetWindowLongW(child, GWL_STYLE)});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  return controls;
}

/// `text` without its mnemonic marks: "&Yes" as "Yes", "&&" as "&".
inline std::string WithoutMnemonics(std::string_view text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}

/// Whether `control` is a visible button (a push button, not a group box or a check box
/// drawn as one).
inline bool IsShownButton(const ChildControl& control) {
  return control.className == "Button" && ::IsWindowVisible(control.window);
}

/// The visible buttons of `window`, in the order the system enumerates them.
inline std::vector<ChildControl> Buttons(HWND window) {
  std::vector<ChildControl> buttons;
  for (const ChildControl& control : ChildControls(window))
    if (IsShownButton(control)) buttons.push_back(control);
  return buttons;
}

/// Clicks (BM_CLICK) the visible button of `window` with the dialog id `id`; false when
/// there is none.
inline bool ClickButton(HWND window, int id) {
  for (const ChildControl& button : Buttons(window)) {
    if (button.id != id) continue;
    ::SendMessageW(button.window, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

/// Clicks the visible button of `window` whose text, mnemonic marks left out, is `text`
/// (UTF-8: "Yes" finds "&Yes"); false when there is none.
inline bool ClickButton(HWND window, std::string_view text) {
  for (const ChildControl& button : Buttons(window)) {
    if (WithoutMnemonics(button.text) != WithoutMnemonics(text)) continue;
    ::SendMessageW(button.window, BM_CLICK, 0, 0);
    return true;
  }
  return false;
}

/// Whether `control` is a static control that draws an icon (SS_ICON).
inline bool IsIconControl(const ChildControl& control) {
  return control.className == "Static" && (control.style & SS_TYPEMASK) == SS_ICON;
}

/// The text of a message box: its static control that draws no icon.
inline std::string MessageBoxText(HWND box) {
  for (const ChildControl& control : ChildControls(box))
    if (control.className == "Static" && !IsIconControl(control) && ::IsWindowVisible(control.window))
      return control.text;
  return {};
}

/// The icon a message box shows, known by the system icon its icon control holds
/// (STM_GETICON against LoadIcon(nullptr, IDI_...)): None when it shows none, nullopt when
/// it shows an icon that is none of the system's four.
inline std::optional<platform::MessageIcon> MessageBoxIcon(HWND box) {
  for (const ChildControl& control : ChildControls(box)) {
    if (!IsIconControl(control) || !::IsWindowVisible(control.window)) continue;
    const auto shown = reinterpret_cast<HICON>(::SendMessageW(control.window, STM_GETICON, 0, 0));
    if (shown == nullptr) continue;
    // IDI_ ids are resource numbers, the same for LoadIconA and LoadIconW.
    const struct {
      LPCSTR id;
      platform::MessageIcon icon;
    } kSystemIcons[] = {{IDI_INFORMATION, platform::MessageIcon::Information},
                        {IDI_WARNING, platform::MessageIcon::Warning},
                        {IDI_ERROR, platform::MessageIcon::Error},
                        {IDI_QUESTION, platform::MessageIcon::Question}};
    for (const auto& system : kSystemIcons)
      if (::LoadIconA(nullptr, system.id) == shown) return system.icon;
    return std::nullopt;
  }
  return platform::MessageIcon::None;
}


// ---- Dialog layouts, progress bars and waiting on a program's windows -----------------

/// Polls `done` every few milliseconds until it holds or `timeout` has passed; whether it
/// held. For texts and windows of another process, which come when they come.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

/// The process that made `window` (0 for no window).
inline DWORD ProcessOfWindow(HWND window) {
  DWORD process = 0;
  if (window != nullptr) ::GetWindowThreadProcessId(window, &process);
  return process;
}

/// The visible message box (a "#32770" top-level window) captioned `caption` whose text is
/// `text`, of any process, waited for up to `timeout`; nullptr when none came. For a box
/// shown before its program has any window to be known by.
inline HWND WaitForMessageBox(std::string_view caption, std::string_view text, std::chrono::milliseconds timeout) {
  struct Search {
    std::string caption;
    std::string text;
    HWND found;
  } search{std::string(caption), std::string(text), nullptr};
  WaitUntil(
      [&search] {
        ::EnumWindows(
            [](HWND window, LPARAM data) -> BOOL {
              auto& s = *reinterpret_cast<Search*>(data);
              if (!::IsWindowVisible(window) || WindowClass(window) != "#32770") return TRUE;
              if (WindowText(window) != s.caption || MessageBoxText(window) != s.text) return TRUE;
              s.found = window;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
      },
      timeout);
  return search.found;
}

/// The first child of `window` (at any depth) of the class `className`; nullptr when none.
inline HWND ChildOfClass(HWND window, std::string_view className) {
  for (const ChildControl& control : ChildControls(window))
    if (control.className == className) return control.window;
  return nullptr;
}

/// The child control of `window` (at any depth) with the dialog id `id`; nullptr when none.
inline HWND ControlWithId(HWND window, int id) {
  for (const ChildControl& control : ChildControls(window))
    if (control.id == id) return control.window;
  return nullptr;
}

/// `control`'s window rectangle in its parent's client coordinates, in pixels.
inline RECT RectInParent(HWND control) {
  RECT rect{};
  ::GetWindowRect(control, &rect);
  ::MapWindowPoints(HWND_DESKTOP, ::GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

/// Dialog units of a dialog in the font `face` at `points` points, in pixels: what
/// MapDialogRect answers for a hidden dialog of that font made here (Wine maps only the
/// dialogs of the calling process). The same session draws another process's dialog of
/// that font with the same units.
class DialogUnits {
 public:
  DialogUnits(std::wstring_view face, WORD points) {
    // DLGTEMPLATE, then no menu, the default class, an empty title, the font.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* head = reinterpret_cast<DLGTEMPLATE*>(words.data());
    head->style = DS_SETFONT | WS_POPUP;
    head->cx = 100;
    head->cy = 100;
    words.insert(words.end(), {0, 0, 0, points});
    words.insert(words.end(), face.begin(), face.end());
    words.push_back(0);
    dialog_ = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), reinterpret_cast<DLGTEMPLATE*>(words.data()),
                                           nullptr, [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  }
  ~DialogUnits() {
    if (dialog_ != nullptr) ::DestroyWindow(dialog_);
  }
  DialogUnits(const DialogUnits&) = delete;
  DialogUnits& operator=(const DialogUnits&) = delete;

  /// Whether the dialog could be made.
  bool Ok() const { return dialog_ != nullptr; }
  /// `x`, `y`, `width`, `height` dialog units as a pixel rectangle.
  RECT Rect(int x, int y, int width, int height) const {
    // As a dialog places a control: its corner and its size each mapped on their own.
    RECT mapped{x, y, width, height};
    ::MapDialogRect(dialog_, &mapped);
    return {mapped.left, mapped.top, mapped.left + mapped.right, mapped.top + mapped.bottom};
  }

 private:
  HWND dialog_ = nullptr;
};

/// What a progress bar (msctls_progress32) shows, read with its PBM_GET* messages.
struct ProgressBarReading {
  int low = 0;
  int high = 0;
  int position = 0;
  COLORREF bar = 0;
  COLORREF background = 0;
};

/// Reads the progress bar `bar`, of this process or another.
inline ProgressBarReading ReadProgressBar(HWND bar) {
  ProgressBarReading reading;
  // Without a PBRANGE (which another process's bar could not fill) each limit is the answer.
  reading.low = static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, TRUE, 0));
  reading.high = static_cast<int>(::SendMessageW(bar, PBM_GETRANGE, FALSE, 0));
  reading.position = static_cast<int>(::SendMessageW(bar, PBM_GETPOS, 0, 0));
  reading.bar = static_cast<COLORREF>(::SendMessageW(bar, PBM_GETBARCOLOR, 0, 0));
  reading.background = static_cast<COLORREF>(::SendMessageW(bar, PBM_GETBKCOLOR, 0, 0));
  return reading;
}


/// Whether the icon control `control`, shown on the screen, draws the system icon `id`
/// (IDI_ERROR, ...): its pixels against the icon drawn here over the control's background.
/// For another process's box, whose icon handle means nothing in this process under Wine.
inline bool ShowsSystemIcon(HWND control, LPCSTR id) {
  RECT at{};
  if (!::GetWindowRect(control, &at)) return false;
  const int width = at.right - at.left;
  const int height = at.bottom - at.top;
  HDC screen = ::GetDC(nullptr);
  HDC shown = ::CreateCompatibleDC(screen);
  HDC drawn = ::CreateCompatibleDC(screen);
  HBITMAP shownBits = ::CreateCompatibleBitmap(screen, width, height);
  HBITMAP drawnBits = ::CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ oldShown = ::SelectObject(shown, shownBits);
  HGDIOBJ oldDrawn = ::SelectObject(drawn, drawnBits);
  ::BitBlt(shown, 0, 0, width, height, screen, at.left, at.top, SRCCOPY);
  // The icons' corners are transparent: the control's background shows there.
  HBRUSH background = ::CreateSolidBrush(::GetPixel(shown, 0, 0));
  RECT all{0, 0, width, height};
  ::FillRect(drawn, &all, background);
  ::DrawIconEx(drawn, 0, 0, ::LoadIconA(nullptr, id), width, height, 0, nullptr, DI_NORMAL);
  bool same = width > 0 && height > 0;
  for (int y = 0; same && y < height; ++y)
    for (int x = 0; same && x < width; ++x) same = ::GetPixel(shown, x, y) == ::GetPixel(drawn, x, y);
  ::DeleteObject(background);
  ::SelectObject(shown, oldShown);
  ::SelectObject(drawn, oldDrawn);
  ::DeleteObject(shownBits);
  ::DeleteObject(drawnBits);
  ::DeleteDC(shown);
  ::DeleteDC(drawn);
  ::ReleaseDC(nullptr, screen);
  return same;
}

/// MessageBoxIcon of another process's box, known by what its icon control draws on the
/// screen (ShowsSystemIcon); the box must be in view.
inline std::optional<platform::MessageIcon> MessageBoxIconOnScreen(HWND box) {
  for (const ChildControl& control : ChildControls(box)) {
    if (!IsIconControl(control) || !::IsWindowVisible(control.window)) continue;
    // Whether it holds an icon at all the handle tells in any process.
    if (::SendMessageW(control.window, STM_GETICON, 0, 0) == 0) continue;
    const struct {
      LPCSTR id;
      platform::MessageIcon icon;
    } kSystemIcons[] = {{IDI_INFORMATION, platform::MessageIcon::Information},
                        {IDI_WARNING, platform::MessageIcon::Warning},
                        {IDI_ERROR, platform::MessageIcon::Error},
                        {IDI_QUESTION, platform::MessageIcon::Question}};
    for (const auto& system : kSystemIcons)
      if (ShowsSystemIcon(control.window, system.id)) return system.icon;
    return std::nullopt;
  }
  return platform::MessageIcon::None;
}

}  // namespace testing_support
