#pragma once
// Windows only: a test's hands on the windows a program shows: find a top-level window by
// its title, read its controls' texts and a message box's icon, click its buttons. Under
// Wine a window needs an X server, and every program of a prefix's session draws through
// the display its desktop found when the session's first program started: the tests run
// under tools/with_xvfb.sh, and a case without a display is skipped (WindowsCanBeShown).

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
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

/// A window's text as one WM_GETTEXT of up to `room` characters reads it: never torn by a
/// change between a length and a text, as WindowText can be while the program writes it.
inline std::string WindowTextInOneRead(HWND window, std::size_t room = 4096) {
  std::wstring text(room + 1, L'\0');
  DWORD_PTR copied = 0;
  if (::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG,
                            5000, &copied) == 0)
    return {};
  text.resize(static_cast<std::size_t>(copied));
  return platform::Utf8FromWide(text);
}

/// A window's or a control's text (WM_GETTEXT), as UTF-8. A window that does not answer
/// within a few seconds reads as empty.
inline std::string WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) == 0) return {};
  // Room to spare, so that a text that grows meanwhile still comes whole.
  return WindowTextInOneRead(window, static_cast<std::size_t>(length) + 256);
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


/// Held while a test reads a window off the screen: every test of a Wine prefix's session
/// shares one display, and the boxes being read are all moved to the same corner of it.
class ScreenCornerTurn {
 public:
  ScreenCornerTurn() : mutex_(::CreateMutexW(nullptr, FALSE, L"theater.tests.screen_corner")) {
    if (mutex_ != nullptr) held_ = ::WaitForSingleObject(mutex_, 120000) != WAIT_TIMEOUT;
  }
  ~ScreenCornerTurn() {
    if (held_) ::ReleaseMutex(mutex_);
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
  }
  ScreenCornerTurn(const ScreenCornerTurn&) = delete;
  ScreenCornerTurn& operator=(const ScreenCornerTurn&) = delete;

 private:
  HANDLE mutex_;
  bool held_ = false;
};

/// Whether no other window covers `control`: the top-level window at its centre and at each
/// of its corners is the control's own. A static control lets the hit through to its
/// parent, a top-level static to the desktop: that window is compared by its top level,
/// and the desktop counts as nothing in the way.
inline bool Uncovered(HWND control) {
  const HWND top = ::GetAncestor(control, GA_ROOT);
  const HWND desktop = ::GetDesktopWindow();
  RECT rect{};
  if (!::GetWindowRect(control, &rect)) return false;
  const POINT points[] = {{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2},
                          {rect.left, rect.top},
                          {rect.right - 1, rect.top},
                          {rect.left, rect.bottom - 1},
                          {rect.right - 1, rect.bottom - 1}};
  for (const POINT& point : points)
    if (const HWND at = ::WindowFromPoint(point); at != desktop && ::GetAncestor(at, GA_ROOT) != top) return false;
  return true;
}

/// The icon a message box of any process shows, known by its pixels on the screen: icon
/// handles are the showing process's own under Wine, so MessageBoxIcon cannot tell another
/// program's. The box is moved above every window into the screen's bottom-right corner,
/// away from the windows that other tests show meanwhile, one reader at a time; its icon
/// control, once nothing covers it, is read off the screen and matched against each system
/// icon of the four drawn over the control's background, polled until one matches or
/// `timeout` passes (nullopt then); None when it shows none.
inline std::optional<platform::MessageIcon> MessageBoxIconOnScreen(HWND box, std::chrono::milliseconds timeout) {
  HWND iconControl = nullptr;
  for (const ChildControl& control : ChildControls(box))
    if (IsIconControl(control) && ::IsWindowVisible(control.window)) iconControl = control.window;
  if (iconControl == nullptr) return platform::MessageIcon::None;
  // A box without an icon keeps its icon control, empty: the handle's value tells that much
  // even of another process's.
  DWORD_PTR held = 0;
  if (::SendMessageTimeoutW(iconControl, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &held) != 0 && held == 0)
    return platform::MessageIcon::None;
  const ScreenCornerTurn turn;
  // Drawn again where it lands: the box's thread paints it (a box of the test's own thread,
  // which pumps no messages, is painted by the redraw's own call).
  auto toCorner = [box] {
    RECT frame{};
    ::GetWindowRect(box, &frame);
    const int left = ::GetSystemMetrics(SM_CXSCREEN) - (frame.right - frame.left);
    const int top = ::GetSystemMetrics(SM_CYSCREEN) - (frame.bottom - frame.top);
    if (frame.left == left && frame.top == top) return;
    ::SetWindowPos(box, HWND_TOPMOST, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ::RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  };

  // A 32-bit top-down picture of `width` x `height` whose pixels can be read.
  struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    const std::uint32_t* pixels = nullptr;
    Picture(int width, int height) {
      BITMAPINFO info{};
      info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      void* bits = nullptr;
      dc = ::CreateCompatibleDC(nullptr);
      bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      old = ::SelectObject(dc, bitmap);
      pixels = static_cast<const std::uint32_t*>(bits);
    }
    ~Picture() {
      ::SelectObject(dc, old);
      ::DeleteObject(bitmap);
      ::DeleteDC(dc);
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
  };
  const struct {
    LPCSTR id;  // IDI_ ids are resource numbers, the same for LoadIconA and LoadIconW.
    platform::MessageIcon icon;
  } kSystemIcons[] = {{IDI_INFORMATION, platform::MessageIcon::Information},
                      {IDI_WARNING, platform::MessageIcon::Warning},
                      {IDI_ERROR, platform::MessageIcon::Error},
                      {IDI_QUESTION, platform::MessageIcon::Question}};

  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    toCorner();
    RECT rect{};
    ::GetWindowRect(iconControl, &rect);
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width > 0 && height > 0 && Uncovered(iconControl)) {
      Picture shot(width, height);
      HDC screen = ::GetDC(nullptr);
      ::BitBlt(shot.dc, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
      ::ReleaseDC(nullptr, screen);
      ::GdiFlush();
      const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
      for (const auto& system : kSystemIcons) {
        Picture drawn(width, height);
        // The corner is the background: each system icon leaves it clear.
        HBRUSH background = ::CreateSolidBrush(RGB((shot.pixels[0] >> 16) & 255, (shot.pixels[0] >> 8) & 255,
                                                   shot.pixels[0] & 255));
        const RECT all{0, 0, width, height};
        ::FillRect(drawn.dc, &all, background);
        ::DeleteObject(background);
        ::DrawIconEx(drawn.dc, 0, 0, ::LoadIconA(nullptr, system.id), 0, 0, 0, nullptr, DI_NORMAL);
        ::GdiFlush();
        std::size_t differing = 0;
        for (std::size_t i = 0; i < count; ++i)
          if ((shot.pixels[i] & 0xFFFFFF) != (drawn.pixels[i] & 0xFFFFFF)) ++differing;
        if (differing * 50 <= count) return system.icon;
      }
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

/// Waits up to `timeout` for `condition` to hold, polling; whether it held.
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

/// The ids of the running processes this process started (the test's own programs).
inline std::vector<DWORD> ChildProcesses() {
  std::vector<DWORD> children;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == ::GetCurrentProcessId()) children.push_back(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return children;
}

/// A child process of this one that is not among `known`, waited for up to `timeout` or
/// until `gaveUp` says to stop looking; 0 when none came.
inline DWORD WaitForNewChild(const std::vector<DWORD>& known, std::chrono::milliseconds timeout,
                             const std::function<bool()>& gaveUp = nullptr) {
  DWORD found = 0;
  WaitUntil(
      [&] {
        for (DWORD child : ChildProcesses())
          if (std::find(known.begin(), known.end(), child) == known.end()) found = child;
        return found != 0 || (gaveUp && gaveUp());
      },
      timeout);
  return found;
}

/// The child control of `dialog` with the dialog id `id`, or nullptr.
inline HWND DialogControl(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }

/// `window`'s rectangle in its parent's client coordinates, in pixels (a top-level
/// window's: on the screen).
inline RECT RectInParent(HWND window) {
  RECT rect{};
  ::GetWindowRect(window, &rect);
  if (HWND parent = ::GetParent(window); parent != nullptr && (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0)
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

/// An empty hidden dialog of this process in the font `face` at `points`, as a dialog
/// resource with that font gets it; destroyed when it goes.
class FontDialog {
 public:
  FontDialog(std::wstring_view face, WORD points) {
    // An in-memory DLGTEMPLATE with DS_SETFONT: header, no menu, no class, no title, font.
    std::vector<WORD> words(sizeof(DLGTEMPLATE) / sizeof(WORD), 0);
    auto* header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    header->style = WS_POPUP | DS_SETFONT;
    header->cx = 100;
    header->cy = 100;
    words.insert(words.end(), {0, 0, 0, points});
    words.insert(words.end(), face.begin(), face.end());
    words.push_back(0);
    header = reinterpret_cast<DLGTEMPLATE*>(words.data());
    window_ = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), header, nullptr,
                                           [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
  }
  ~FontDialog() {
    if (window_ != nullptr) ::DestroyWindow(window_);
  }
  FontDialog(const FontDialog&) = delete;
  FontDialog& operator=(const FontDialog&) = delete;
  HWND Window() const { return window_; }

 private:
  HWND window_ = nullptr;
};

/// Where a dialog in the font `face` of `points` places a control at `x`,`y` of `width` by
/// `height` dialog units, in pixels of its client area. Worked out by a hidden dialog of
/// that font in this process, as the dialog units of another process's dialog cannot be
/// asked for under Wine; the system maps position and size each on their own, as here.
inline RECT DialogUnitsInPixels(int x, int y, int width, int height, std::wstring_view face, WORD points) {
  const FontDialog dialog(face, points);
  if (dialog.Window() == nullptr) return RECT{};
  RECT units{x, y, width, height};
  ::MapDialogRect(dialog.Window(), &units);
  return RECT{units.left, units.top, units.left + units.right, units.top + units.bottom};
}

/// The width in pixels of `text` (UTF-8) in a dialog's font `face` at `points`; 0 when it
/// cannot be measured.
inline int TextWidthInPixels(std::string_view text, std::wstring_view face, WORD points) {
  const FontDialog dialog(face, points);
  if (dialog.Window() == nullptr) return 0;
  HDC dc = ::GetDC(dialog.Window());
  const HGDIOBJ old =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(dialog.Window(), WM_GETFONT, 0, 0)));
  const std::wstring wide = platform::WideFromUtf8(text);
  SIZE extent{};
  const BOOL measured = ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(dialog.Window(), dc);
  return measured ? static_cast<int>(extent.cx) : 0;
}

/// Posts a click (BM_CLICK) to the button `id` of `window` and returns at once: a
/// handler that runs long (a build) holds no test. False when there is no such control.
inline bool PostClick(HWND window, int id) {
  HWND button = ::GetDlgItem(window, id);
  return button != nullptr && ::PostMessageW(button, BM_CLICK, 0, 0) != 0;
}

/// What a progress bar shows: its range and position (PBM_GET*); nullopt when it does not
/// answer within a few seconds.
struct ProgressBarState {
  int low = 0;
  int high = 0;
  int position = 0;
};
inline std::optional<ProgressBarState> ProgressBar(HWND bar) {
  DWORD_PTR low = 0, high = 0, position = 0;
  if (::SendMessageTimeoutW(bar, PBM_GETRANGE, TRUE, 0, SMTO_ABORTIFHUNG, 5000, &low) == 0 ||
      ::SendMessageTimeoutW(bar, PBM_GETRANGE, FALSE, 0, SMTO_ABORTIFHUNG, 5000, &high) == 0 ||
      ::SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, 5000, &position) == 0)
    return std::nullopt;
  return ProgressBarState{static_cast<int>(low), static_cast<int>(high), static_cast<int>(position)};
}


// ---- A program's own boxes and windows, a progress bar's colours ---------------------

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

/// A progress bar's colours (PBM_GETBARCOLOR, PBM_GETBKCOLOR); nullopt when it does not
/// answer within a few seconds.
struct ProgressBarColours {
  COLORREF bar = 0;
  COLORREF background = 0;
};
inline std::optional<ProgressBarColours> ProgressBarColoursOf(HWND bar) {
  DWORD_PTR colour = 0, background = 0;
  if (::SendMessageTimeoutW(bar, PBM_GETBARCOLOR, 0, 0, SMTO_ABORTIFHUNG, 5000, &colour) == 0 ||
      ::SendMessageTimeoutW(bar, PBM_GETBKCOLOR, 0, 0, SMTO_ABORTIFHUNG, 5000, &background) == 0)
    return std::nullopt;
  return ProgressBarColours{static_cast<COLORREF>(colour), static_cast<COLORREF>(background)};
}

}  // namespace testing_support
