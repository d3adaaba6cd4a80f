#pragma once
// Windows only: message boxes as the system draws them (MessageBoxW), for the Win32 front
// ends.

#include <windows.h>

#include "platform/messages.h"

namespace platform {

/// Modal MessageBoxW boxes: the caption and text as given, the system's icon for the
/// MessageIcon and its buttons for the MessageButtons. A preformatted text is shown as it
/// is, in the box's own font. A box the system cannot show (no desktop, no display under
/// Wine) answers as its close box would: Ok, Cancel or No. A box with an owner window is
/// modal to it; one without is on its own (before any window exists).
class Win32Messages final : public Messages {
 public:
  explicit Win32Messages(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon, MessageButtons buttons,
                     MessageText style) override;

 private:
  HWND owner_;
};

}  // namespace platform
