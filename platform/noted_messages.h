#pragma once
// Message boxes that also carry what the program said of a path before the run: a box
// that reports trouble with a file below a path a note is about (a theater directory
// found in one of two case variants, or made from a registry value that was missing) is
// the one place a desktop user reads, so the note follows the box's own text there.

#include <mutex>
#include <string_view>
#include <vector>

#include "platform/messages.h"
#include "platform/path_mapper.h"

namespace platform {

/// Whether `text` names `path` or a path below it: `path` stands there as a whole, ended by
/// the text's end, a "/", a blank or a punctuation mark that closes the sentence. An empty
/// `path` (a path made from nothing) is named by every text.
bool NamesPath(std::string_view text, std::string_view path);

/// Passes every box on to `inner`. The first box whose text names a note's path gets the
/// note's line added below its own text; each note is added once, and the box's own text
/// stays as it was. Safe to call from several threads.
class NotedMessages final : public Messages {
 public:
  NotedMessages(Messages& inner, std::vector<PathNote> notes) : inner_(inner), notes_(std::move(notes)) {}
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon,
                     MessageButtons buttons = MessageButtons::Ok,
                     MessageText style = MessageText::Flowing) override;

 private:
  Messages& inner_;
  std::mutex mutex_;
  std::vector<PathNote> notes_;  ///< those not yet added to a box
};

}  // namespace platform
