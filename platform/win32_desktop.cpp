/*
 * Finds out whether windows work by creating one tiny popup, never shown, and destroying it.
 */
#include "platform/win32_desktop.h"

#include <windows.h>

namespace platform {

bool WindowsCanBeShown() {
  HWND probe = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (probe == nullptr) return false;
  ::DestroyWindow(probe);
  return true;
}

}  // namespace platform
