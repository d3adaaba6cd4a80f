#pragma once
// Console back ends: message boxes printed to stderr, a progress bar (terminal) or plain
// lines (pipe, file), Ctrl-C as the Cancel button, and a folder prompt on a terminal.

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
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon,
                     MessageButtons buttons) override;

 private:
  std::FILE* out_;
};

/// Ctrl-C handling shared by the console front ends: the first SIGINT sets the request,
/// the second ends the program at once with `secondExitCode`.
class ConsoleInterrupt {
 public:
  /// Installs the handler (idempotent).
  static void Install(int secondExitCode);
  static bool Requested();
  /// Forgets an earlier request (a new run starts).
  static void Clear();
};

/// Draws progress on a stream: one redrawn line on a terminal, plain lines elsewhere.
/// CancelRequested() reports a Ctrl-C seen by ConsoleInterrupt.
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
