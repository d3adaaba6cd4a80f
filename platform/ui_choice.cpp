#include "platform/ui_choice.h"

#include <cstdlib>
#include <string_view>

namespace platform {

static bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

UiKind ChooseUi(bool qtBuilt) {
  if (const char* ui = std::getenv("THEATER_UI"); ui != nullptr) {
    std::string_view choice(ui);
    if (choice == "console") return UiKind::Console;
    if (choice == "qt" && qtBuilt) return UiKind::Qt;
  }
  if (!qtBuilt) return UiKind::Console;
  return (Set("DISPLAY") || Set("WAYLAND_DISPLAY")) ? UiKind::Qt : UiKind::Console;
}

}  // namespace platform
