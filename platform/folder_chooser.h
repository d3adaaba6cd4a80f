#pragma once
// Picking a folder, as the builder asks for its theater directory.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// Lets the user pick a folder.
class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  /// Asks for a folder under `title`, starting in `start`. Nothing when the user cancels.
  virtual std::optional<std::string> Choose(std::string_view title, std::string_view start) = 0;
};

}  // namespace platform
