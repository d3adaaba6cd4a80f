/*
 * Turns an icon into a fixed lower-case word; a value outside the enumeration falls past the
 * switch to "none".
 */
#include "platform/messages.h"

namespace platform {

std::string_view IconName(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None: return "none";
    case MessageIcon::Information: return "information";
    case MessageIcon::Warning: return "warning";
    case MessageIcon::Error: return "error";
    case MessageIcon::Question: return "question";
  }
  return "none";
}

}  // namespace platform
