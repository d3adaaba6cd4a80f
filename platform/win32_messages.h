#pragma once
// Windows only: message boxes as the system draws them (MessageBoxW), for the Win32 front
// ends.

#include "platform/messages.h"

namespace platform {

/// Modal MessageBoxW boxes: the caption and text as given, the system's icon for the
/// MessageIcon and its buttons for the MessageButtons. A preformatted text is shown as it
/// is, in the box's own font. A box the system cannot show (no desktop, no display under
/// Wine) answers as its close box would: Ok, Cancel or No.
class Win32Messages final : public Messages {
 public:
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon, MessageButtons buttons,
                     MessageText style) override;
};

}  // namespace platform
