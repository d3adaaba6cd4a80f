#pragma once
// Progress and message boxes that the jobs may use from the window thread and from the
// worker alike: a call from another thread becomes a task on the window thread, so the
// display (terminal line or dialog) is only ever touched there, in call order.

#include "elevtool/app/window_thread.h"
#include "platform/messages.h"
#include "platform/progress.h"

namespace meshmend {

/// Forwards to `target` on the window thread.
class QueuedProgress final : public platform::Progress {
 public:
  QueuedProgress(WindowThread& window, platform::Progress& target) : window_(window), target_(target) {}
  void Begin(std::string_view title, int range) override;
  void SetPosition(int position) override;
  void Step() override;
  void SetText(platform::ProgressField field, std::string_view text) override;
  /// The jobs keep their own stop flag; the display adds none.
  bool CancelRequested() override { return false; }

 private:
  void OnWindowThread(WindowThread::Task task);
  WindowThread& window_;
  platform::Progress& target_;
};

/// Shows boxes through `target` on the window thread. With `waitForAnswer` a caller on
/// another thread waits until the box is closed (a modal box); without it the call
/// returns at once with the first button (boxes that never block).
class QueuedMessages final : public platform::Messages {
 public:
  QueuedMessages(WindowThread& window, platform::Messages& target, bool waitForAnswer)
      : window_(window), target_(target), wait_(waitForAnswer) {}
  platform::MessageAnswer Show(std::string_view caption, std::string_view text, platform::MessageIcon icon,
                               platform::MessageButtons buttons) override;

 private:
  WindowThread& window_;
  platform::Messages& target_;
  bool wait_;
};

}  // namespace meshmend
