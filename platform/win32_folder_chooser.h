#pragma once
// Windows only: the folder chooser as the system's own file dialog, asking for a folder.

#include <windows.h>

#include <string_view>

#include "platform/folder_chooser.h"

namespace platform {

/// The chooser's OK button: it takes the folder shown, not a file.
inline constexpr std::string_view kFolderChooserOk = "Select";

/// The system's file-open dialog in its folder-picking form (IFileOpenDialog with
/// FOS_PICKFOLDERS), modal to `owner` when given: titled as asked, starting in the given
/// folder when there is one, its OK button reading "Select". The folder chosen, as a path
/// of the file system; nothing on Cancel, Escape or the close box, and when the dialog
/// cannot be made. The process's current directory stays as it was. Makes COM ready on
/// the calling thread for the dialog's time, apartment-threaded.
class Win32FolderChooser final : public FolderChooser {
 public:
  explicit Win32FolderChooser(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  std::optional<std::string> Choose(std::string_view title, std::string_view start) override;

 private:
  HWND owner_;
};

}  // namespace platform
