#include "elevtool/app/win32_stage_bar.h"

#include <commctrl.h>
#include <uxtheme.h>

namespace meshmend {

void StyleStageBar(HWND bar) {
  // A class list that names no theme part leaves the control unthemed.
  ::SetWindowTheme(bar, L" ", L" ");
  ::SendMessageW(bar, PBM_SETBARCOLOR, 0, kStageBarColour);
  ::SendMessageW(bar, PBM_SETBKCOLOR, 0, kStageBarBackground);
  ::SendMessageW(bar, PBM_SETSTEP, 1, 0);
  ::SendMessageW(bar, PBM_SETPOS, 0, 0);
}

}  // namespace meshmend
