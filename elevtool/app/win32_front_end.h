#pragma once
// Windows only: meshmend in Win32 windows. The main window (class MainWindow) holds the
// modeless progress dialog LODInstallerDlg of meshmend.rc; the start timer (id 99) starts
// the run a second after the window is up; the jobs run on the engine's worker, whose
// relays wake the window thread with a posted message, so the window keeps handling its
// messages throughout. Abort and the close box abort the run; the window goes once the run
// has let go of the level in hand. Boxes of the jobs are modal to the main window.

#include <windows.h>

#include <memory>
#include <string_view>

#include "elevtool/app/engine_pump.h"
#include "elevtool/app/startup.h"
#include "platform/win32_messages.h"


namespace meshmend {

class Win32FrontEnd final : public FrontEnd {
 public:
  /// `instance` holds the resources of meshmend.rc (the program's own by default).
  explicit Win32FrontEnd(HINSTANCE instance = ::GetModuleHandleW(nullptr));
  ~Win32FrontEnd() override;
  Win32FrontEnd(const Win32FrontEnd&) = delete;
  Win32FrontEnd& operator=(const Win32FrontEnd&) = delete;

  platform::Messages& Messages() override { return ownerless_; }
  /// Registers the class MainWindow and creates the window "Grade Mender"; false when
  /// either fails.
  bool CreateMainWindow() override;
  void SetTitle(std::string_view title) override;
  void Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) override;

 private:
  class DialogProgress;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  /// Moves the main window to its place, sized to hold the dialog; `withMenuBar` adds the
  /// height of a menu bar, as the first fit after creation does.
  void FitToDialog(bool withMenuBar);
  /// Closes the windows once the run has ended.
  void EndRun();

  HINSTANCE instance_;
  platform::Win32Messages ownerless_;
  HWND window_ = nullptr;
  HWND dialog_ = nullptr;
  bool fitting_ = false;  // a fit's own resize does not fit again

  EnginePump* pump_ = nullptr;  // the run in progress
};

}  // namespace meshmend
