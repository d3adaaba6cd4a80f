#pragma once
// Windows only: the progress dialog's bar as it is drawn, blue on light blue.

#include <windows.h>

namespace meshmend {

inline constexpr COLORREF kStageBarColour = RGB(0, 0, 255);
inline constexpr COLORREF kStageBarBackground = RGB(128, 128, 255);

/// Gives the progress bar `bar` its colours, step 1 and position 0. It is drawn plain, in
/// those colours, also where a theme is active: a themed bar draws the theme's colours
/// whatever it is told, and Wine themes every bar, manifest or not.
void StyleStageBar(HWND bar);

}  // namespace meshmend
