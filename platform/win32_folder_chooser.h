#pragma once
// Windows only: the folder chooser as the system's own file dialog, asking for a folder.

#include <windows.h>

#include "platform/folder_chooser.h"

namespace platform {

/// The system's file-open dialog in its folder-picking form (IFileOpenDialog with
/// FOS_PICKFOLDERS), modal to `owner` when given: titled as asked, starting in the given
/// folder when there is one, its OK button reading "Select". Nothing on Cancel, Escape or
/// the close box, and when the dialog cannot be made.
class Win32FolderChooser final : public FolderChooser {
 public:
  explicit Win32FolderChooser(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  std::optional<std::string> Choose(std::string_view title, std::string_view start) override;

 private:
  HWND owner_;
};

}  // namespace platform
