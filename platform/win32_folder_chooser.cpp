#include "platform/win32_folder_chooser.h"

namespace platform {

std::optional<std::string> Win32FolderChooser::Choose(std::string_view, std::string_view) {
  return std::nullopt;  // not yet: as a cancelled chooser
}

}  // namespace platform
