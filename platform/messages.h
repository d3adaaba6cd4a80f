#pragma once
// Message boxes as the engines see them: a caption, a text, an icon, the buttons and how
// the text is laid out.
// Back ends: console (prints, never blocks), Qt (modal boxes), recording (tests).

#include <string>
#include <string_view>

namespace platform {

/// The icon a message box shows; the engines pick it, the back end draws it.
enum class MessageIcon { None, Information, Warning, Error, Question };

/// The buttons a message box offers.
enum class MessageButtons { Ok, OkCancel, YesNo };

/// How a box lays out its text. Flowing text may be wrapped to the box; preformatted text
/// (a usage table lined up with tabs) keeps its lines as written: tabs to every 8th
/// column, a fixed-pitch font, no line broken. The console prints both as they are.
enum class MessageText { Flowing, Preformatted };

/// The button that closed a message box.
enum class MessageAnswer { Ok, Cancel, Yes, No };

/// Shows message boxes.
class Messages {
 public:
  virtual ~Messages() = default;
  /// Shows one box and returns the button that closed it. Back ends that cannot ask
  /// (console, recording) answer with the first button: Ok or Yes.
  virtual MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon,
                             MessageButtons buttons = MessageButtons::Ok,
                             MessageText style = MessageText::Flowing) = 0;
};

/// Name of an icon, as the console prints it and the tests compare it.
std::string_view IconName(MessageIcon icon);

}  // namespace platform
