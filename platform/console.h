#pragma once
// Console back ends: message boxes printed to stderr, a progress bar (terminal) or plain
// lines (pipe, file), and a folder prompt on a terminal. Ctrl-C and SIGTERM come through
// platform::StopSignals, to each program's own policy.

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/folder_chooser.h"
#include "platform/messages.h"
#include "platform/progress.h"

namespace platform {

/// Prints each box as "caption: text" to a stream (stderr by default); never blocks.
class ConsoleMessages final : public Messages {
 public:
  explicit ConsoleMessages(std::FILE* out = stderr) : out_(out) {}
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon, MessageButtons buttons,
                     MessageText style) override;

 private:
  std::FILE* out_;
};

/// Draws progress on a stream: one redrawn line on a terminal, plain lines elsewhere.
/// CancelRequested() is never true: the front end stops its run itself when a stop signal
/// comes.
class ConsoleProgress final : public Progress {
 public:
  explicit ConsoleProgress(std::FILE* out = stderr);
  ~ConsoleProgress() override;
  void Begin(std::string_view title, int range) override;
  void SetPosition(int position) override;
  void Step() override;
  void SetText(ProgressField field, std::string_view text) override;
  bool CancelRequested() override;

 private:
  void Draw(bool force);
  void EndLine();

  std::FILE* out_;
  bool terminal_;
  std::string title_, counter_, second_;
  int range_ = 0, position_ = 0, lastDecile_ = -1;
  bool lineOpen_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};

/// Asks for a folder on the terminal when stdin is one; otherwise acts as a cancelled chooser.
class ConsoleChooser final : public FolderChooser {
 public:
  std::optional<std::string> Choose(std::string_view title, std::string_view start) override;
};

}  // namespace platform
