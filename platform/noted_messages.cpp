/*
 * Adds waiting notes to a message box on its way to the wrapped Messages. Show looks for each
 * note's path in the box's text with NamesPath, which accepts an occurrence only when the
 * characters on both sides mark it as whole; matching notes are appended and erased under the
 * mutex, so no two boxes get the same one.
 */
#include "platform/noted_messages.h"

#include <string>

#include "platform/path_text.h"

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// What may stand right after a path in a box's sentence without continuing its name.
bool EndsPath(std::string_view text, std::size_t at) {
  if (at == text.size() || IsPathSeparator(text[at]) || IsBlank(text[at])) return true;
  // A mark closes the path only before a blank or the text's end: "/p/Korea." ends it,
  // "/p/Korea.bak" goes on.
  const bool closing = std::string_view(".:,;)\"'").find(text[at]) != std::string_view::npos;
  return closing && (at + 1 == text.size() || IsBlank(text[at + 1]));
}

bool StartsPath(std::string_view text, std::size_t at) {
  return at == 0 || IsBlank(text[at - 1]) || std::string_view("\"'(").find(text[at - 1]) != std::string_view::npos;
}

}  // namespace

bool NamesPath(std::string_view text, std::string_view path) {
  if (path.empty()) return true;
  // Resuming one character further on lets a later occurrence match after a rejected one.
  for (std::size_t at = text.find(path); at != std::string_view::npos; at = text.find(path, at + 1))
    if (StartsPath(text, at) && EndsPath(text, at + path.size())) return true;
  return false;
}

MessageAnswer NotedMessages::Show(std::string_view caption, std::string_view text, MessageIcon icon,
                                  MessageButtons buttons, MessageText style) {
  std::string shown(text);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto it = notes_.begin(); it != notes_.end();) {
      // Tests the box's own text, not shown, so the words of an added note cannot draw in another.
      if (NamesPath(text, it->path)) {
        shown += "\n" + it->text;
        it = notes_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The lock is released by now, so a box that blocks does not keep other threads waiting for the
  // notes.
  return inner_.Show(caption, shown, icon, buttons, style);
}

}  // namespace platform
