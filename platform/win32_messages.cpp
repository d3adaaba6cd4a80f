/*
 * Turns one message request into a blocking MessageBoxW call and the pressed button's id back into
 * a MessageAnswer. Show converts both strings from UTF-8, joins the icon, button and foreground
 * flags, and returns only once the box has closed. Any result other than the four known ids goes
 * to Declined, which picks the answer from the buttons that were asked for.
 */
#include "platform/win32_messages.h"

#include <windows.h>

#include <string>

#include "platform/wide_text_win32.h"

namespace platform {

namespace {

UINT BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::None: return 0;
    case MessageIcon::Information: return MB_ICONINFORMATION;
    case MessageIcon::Warning: return MB_ICONWARNING;
    case MessageIcon::Error: return MB_ICONERROR;
    case MessageIcon::Question: return MB_ICONQUESTION;
  }
  return 0;
}

UINT BoxButtons(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return MB_OK;
    case MessageButtons::OkCancel: return MB_OKCANCEL;
    case MessageButtons::YesNo: return MB_YESNO;
  }
  return MB_OK;
}

// The close box's answer: what a box that never showed must not turn into a yes.
MessageAnswer Declined(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return MessageAnswer::Ok;
    case MessageButtons::OkCancel: return MessageAnswer::Cancel;
    case MessageButtons::YesNo: return MessageAnswer::No;
  }
  return MessageAnswer::Ok;
}

}  // namespace

MessageAnswer Win32Messages::Show(std::string_view caption, std::string_view text, MessageIcon icon,
                                  MessageButtons buttons, MessageText style) {
  (void)style;  // MessageBoxW lays out every text alike; tabs and line ends it keeps.
  // Named locals keep both wide buffers alive until the box closes, as MessageBoxW is given only
  // pointers into them.
  const std::wstring wideCaption = WideFromUtf8(caption);
  const std::wstring wideText = WideFromUtf8(text);
  const int pressed = ::MessageBoxW(owner_, wideText.c_str(), wideCaption.c_str(),
                                    BoxIcon(icon) | BoxButtons(buttons) | MB_SETFOREGROUND);
  switch (pressed) {
    case IDOK: return MessageAnswer::Ok;
    case IDCANCEL: return MessageAnswer::Cancel;
    case IDYES: return MessageAnswer::Yes;
    case IDNO: return MessageAnswer::No;
    // MessageBoxW returns 0 when it fails, so a failed YesNo box ends here and gives No.
    default: return Declined(buttons);
  }
}

}  // namespace platform
