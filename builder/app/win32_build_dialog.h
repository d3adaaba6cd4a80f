#pragma once
// Windows only: the "Build New Theater" dialog as the system draws it, made from the
// program's resource script (lodforge.rc): Create, Cancel, the read-only directory field,
// the pass text, the progress bar and the busy clip (both hidden until a build starts),
// the two counters, the about box in the system menu and the program icon. A build runs
// inside the Create handler; every progress step takes the pending messages, so Cancel,
// Escape and the close box are seen.

#include <windows.h>

#include <optional>

#include "builder/app/build_dialog.h"
#include "platform/win32_messages.h"

namespace lodforge {

class Win32BuildDialog final : public BuildDialogView {
 public:
  Win32BuildDialog();
  ~Win32BuildDialog() override;
  Win32BuildDialog(const Win32BuildDialog&) = delete;
  Win32BuildDialog& operator=(const Win32BuildDialog&) = delete;

  /// Makes the dialog from its resource, initialises `dialog` in it (the registry's
  /// directory and, without one on the command line, the folder chooser) and runs it until
  /// it ends or a quit request is taken from the queue. False when the window cannot be
  /// made (nothing was asked then).
  bool RunModal(BuildDialog& dialog, const RegistryDirs& registryDirs);

  void SetDirectoryText(std::string_view text) override;
  void SetCreateEnabled(bool enabled) override;
  void LoadAnimation() override;
  void SetAnimationPlaying(bool playing) override;
  void SetProgressVisible(bool visible) override;
  void SetProgressRange(int range) override;
  void SetProgressPosition(int position) override;
  void StepProgress() override;
  void SetPassText(std::string_view text) override;
  void SetCounterText(platform::ProgressField field, std::string_view text) override;
  void PumpMessages() override;
  void PostAutoStart() override;
  void EndDialog(DialogResult result) override;
  void PostQuit(int exitCode) override;
  /// Boxes captioned by their callers (the program's name), modal to the dialog once it is up.
  platform::Messages& Messages() override { return messages_; }

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  void OnInitDialog();
  // Draws the icon centred in the client area while the dialog is minimised.
  bool PaintMinimised();
  // Gives `message` to the dialog's keyboard handling first, else translates and dispatches it.
  void Dispatch(MSG& message);
  HWND Control(int id) const { return ::GetDlgItem(window_, id); }

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  BuildDialog* dialog_ = nullptr;
  const RegistryDirs* registryDirs_ = nullptr;
  platform::Win32Messages messages_;
  bool ended_ = false;
  bool quitTaken_ = false;
};

/// The whole program in Win32 windows: the dialog with the system's folder chooser, run
/// modally until it closes. The exit code, or nothing when no dialog could be made.
std::optional<int> RunWin32Builder(const builder::BuilderCommandLine& line, const RegistryDirs& registryDirs);

}  // namespace lodforge
