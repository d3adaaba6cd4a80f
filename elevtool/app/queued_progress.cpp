/*
 * Display calls made on the window thread run at once, and calls from other threads are queued
 * there; progress updates never wait for their turn, while a message box can hold its caller until
 * answered.
 */
#include "elevtool/app/queued_progress.h"

#include <string>

namespace meshmend {

void QueuedProgress::OnWindowThread(WindowThread::Task task) {
  if (window_.IsCurrent()) {
    task();
  } else {
    // Posted tasks capture `this`, so this object and `target_` must outlive them.
    window_.Post(std::move(task));
  }
}

void QueuedProgress::Begin(std::string_view title, int range) {
  // The title is copied because the caller's view may be gone when a queued task runs.
  OnWindowThread([this, title = std::string(title), range] { target_.Begin(title, range); });
}

void QueuedProgress::SetPosition(int position) {
  OnWindowThread([this, position] { target_.SetPosition(position); });
}

void QueuedProgress::Step() {
  OnWindowThread([this] { target_.Step(); });
}

void QueuedProgress::SetText(platform::ProgressField field, std::string_view text) {
  OnWindowThread([this, field, text = std::string(text)] { target_.SetText(field, text); });
}

platform::MessageAnswer QueuedMessages::Show(std::string_view caption, std::string_view text,
                                             platform::MessageIcon icon, platform::MessageButtons buttons) {
  // Here `wait_` plays no part: the caller gets the target's own answer.
  if (window_.IsCurrent()) return target_.Show(caption, text, icon, buttons);
  if (!wait_) {
    window_.Post([this, c = std::string(caption), t = std::string(text), icon, buttons] {
      target_.Show(c, t, icon, buttons);
    });
    // The answer is fixed before the box is shown: Yes for YesNo, otherwise Ok, whatever is
    // pressed later.
    return buttons == platform::MessageButtons::YesNo ? platform::MessageAnswer::Yes : platform::MessageAnswer::Ok;
  }
  platform::MessageAnswer answer = platform::MessageAnswer::Ok;
  std::string c(caption), t(text);
  // Capturing locals by reference needs Send to return only after the task has run.
  window_.Send([&] { answer = target_.Show(c, t, icon, buttons); });
  return answer;
}

}  // namespace meshmend
