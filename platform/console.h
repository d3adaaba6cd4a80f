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

class ConsoleProgress;

/// Prints each box as "caption: text" to a stream (stderr by default); never blocks. With
/// the progress drawn on the same stream, a box starts on a line of its own.
class ConsoleMessages final : public Messages {
 public:
  explicit ConsoleMessages(std::FILE* out = stderr, ConsoleProgress* progress = nullptr)
      : out_(out), progress_(progress) {}
  MessageAnswer Show(std::string_view caption, std::string_view text, MessageIcon icon,
                     MessageButtons buttons = MessageButtons::Ok,
                     MessageText style = MessageText::Flowing) override;

 private:
  std::FILE* out_;
  ConsoleProgress* progress_;
};

/// Draws progress on a stream. On a terminal: one line per pass, redrawn in place and
/// kept within the terminal's width (see FitProgressLine), left on screen when the pass
/// ends. Elsewhere (a pipe, a file): plain lines, one when a pass begins, one per tenth
/// of it and one when it ends, without carriage returns.
///
/// A pass ends when the next begins, when a description is shown, on Finish and when the
/// display goes. It ends at 100 % when it was completed (Complete) or its position reached
/// its range, else where it stood, so that a stopped pass never claims to be whole. Each
/// pass starts with empty counters: those of the pass before are not shown again.
/// CancelRequested() is never true: the front end stops its run itself when a stop signal
/// comes.
class ConsoleProgress final : public Progress {
 public:
  explicit ConsoleProgress(std::FILE* out = stderr);
  /// Finish.
  ~ConsoleProgress() override;
  void Begin(std::string_view title, int range) override;
  void SetPosition(int position) override;
  void Step() override;
  /// Counter and SecondCounter show on the pass's line; a Description is a line of its
  /// own, which ends the pass in hand first.
  void SetText(ProgressField field, std::string_view text) override;
  /// Ends the pass in hand at 100 %; nothing is drawn for it after.
  void Complete() override;
  bool CancelRequested() override;

  /// Ends the pass in hand as it stands and leaves the stream at the start of a line: a
  /// program calls it before it prints its last lines (a summary). A later Begin starts a
  /// new pass as usual.
  void Finish();
  /// Before a line that is no part of the progress (a message box): a terminal's redrawn
  /// line is ended, showing where the pass stands; the pass goes on, on a new line.
  void BreakLine();

 private:
  int Percent() const;
  bool Reached() const;
  std::string Counters() const;
  void EndPass();
  void Draw(bool force);
  void DrawPlain();
  void PrintPlain();
  void DrawTerminal();

  std::FILE* out_;
  bool terminal_;
  std::string title_, counter_, second_;
  int range_ = 0, position_ = 0;
  bool inPass_ = false;     // a pass has begun and not ended
  bool completed_ = false;  // Complete came for it
  // Plain lines: the last tenth shown, and whether the pass's end line is out.
  int lastTenth_ = 0;
  bool endShown_ = false;
  // Terminal: the line drawn last, whether it still waits for its end, and when.
  std::string drawn_;
  bool lineOpen_ = false;
  bool reachDrawn_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};

/// Asks for a folder on the terminal when stdin is one; otherwise acts as a cancelled chooser.
class ConsoleChooser final : public FolderChooser {
 public:
  std::optional<std::string> Choose(std::string_view title, std::string_view start) override;
};

}  // namespace platform
