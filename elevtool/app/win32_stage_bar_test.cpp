#include "elevtool/app/win32_stage_bar.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/testing/win32_window_driver.h"

namespace meshmend {
namespace {

// The bar half full as it draws itself (WM_PRINTCLIENT) into a picture of its size, one row
// through its middle, each pixel as a COLORREF.
std::vector<COLORREF> MiddleRowOfHalfFullBar(int width, int height) {
  INITCOMMONCONTROLSEX classes{sizeof classes, ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&classes);
  HWND top = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
  HWND bar = ::CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, top, nullptr,
                               nullptr, nullptr);
  StyleStageBar(bar);
  ::SendMessageW(bar, PBM_SETRANGE32, 0, 100);
  ::SendMessageW(bar, PBM_SETPOS, 50, 0);

  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP picture = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  const HGDIOBJ old = ::SelectObject(dc, picture);
  ::SendMessageW(bar, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  ::GdiFlush();
  std::vector<COLORREF> row;
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int x = 0; x < width; ++x) {
    const std::uint32_t p = pixels[(height / 2) * width + x];  // 0x00RRGGBB
    row.push_back(RGB((p >> 16) & 255, (p >> 8) & 255, p & 255));
  }
  ::SelectObject(dc, old);
  ::DeleteObject(picture);
  ::DeleteDC(dc);
  ::DestroyWindow(top);
  return row;
}

// Drawn, not only told: a theme (Wine's default one among them) would draw its own colours
// over what the bar was given.
TEST(StageBar, IsDrawnBlueOnLightBlueWhateverTheTheme) {
  if (!testing_support::WindowsCanBeShown()) GTEST_SKIP() << testing_support::kNoWindows;
  constexpr int kWidth = 200, kHeight = 20;
  const std::vector<COLORREF> row = MiddleRowOfHalfFullBar(kWidth, kHeight);
  ASSERT_EQ(row.size(), static_cast<std::size_t>(kWidth));
  // Left of the middle the bar, right of it the background; a few pixels at each end are
  // the frame, and the last chunk may reach past the middle by most of a chunk.
  constexpr int kMargin = 4, kChunkRoom = 20;
  std::map<COLORREF, int> filled, empty;
  for (int x = kMargin; x < kWidth / 2 - kChunkRoom; ++x) ++filled[row[x]];
  for (int x = kWidth / 2 + kChunkRoom; x < kWidth - kMargin; ++x) ++empty[row[x]];
  EXPECT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty.begin()->first, kStageBarBackground) << std::hex << empty.begin()->first;
  // Classic chunks leave gaps of the background between them.
  constexpr int kFilledRow = kWidth / 2 - kChunkRoom - kMargin;
  EXPECT_GT(filled[kStageBarColour], kFilledRow / 2) << "blue";
  EXPECT_EQ(filled[kStageBarColour] + filled[kStageBarBackground], kFilledRow);
}

}  // namespace
}  // namespace meshmend
