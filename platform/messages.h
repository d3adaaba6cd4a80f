#pragma once
// Message boxes as the engines see them: a caption, a text, an icon and the buttons.
// Back ends: console (prints, never blocks), Qt (modal boxes), recording (tests).

#include <string>
#include <string_view>

namespace platform {

/// The icon a message box shows; the engines pick it, the back end draws it.
enum class MessageIcon { None, Information, Warning, Error, Question };

/// The buttons a message box offers.
enum class MessageButtons { Ok, OkCancel, YesNo };

/// The button that closed a message box.
enum class MessageAnswer { Ok, Cancel, Yes, No };

/// Shows message boxes.
class Messages {
 public:
  virtual ~Messages() = default;
  /// Shows one box and returns the button that closed it. Back ends that cannot ask
  /// (console, recording) answer with the first button: Ok or Yes.
  virtual MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok) = 0;
};

/// Name of an icon, as the console prints it and the tests compare it.
std::string_view IconName(MessageIcon icon);

}  // namespace platform
