#include "builder/app/console_dialog.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "builder/app/app_texts.h"
#include "builder/app/theater_build_job.h"

namespace lodforge {

ConsoleDialogView::ConsoleDialogView(std::FILE* out) : out_(out), messages_(out), progress_(out) {}

void ConsoleDialogView::Line(std::string_view text) {
  progress_.SetText(platform::ProgressField::Description, text);
}

void ConsoleDialogView::SetDirectoryText(std::string_view text) {
  Line(Substitute(kConsoleDirectoryLine, text));
}

void ConsoleDialogView::SetProgressRange(int range) { pendingRange_ = range; }

void ConsoleDialogView::SetProgressPosition(int position) { progress_.SetPosition(position); }

void ConsoleDialogView::StepProgress() { progress_.Step(); }

void ConsoleDialogView::SetPassText(std::string_view text) {
  // A pass starts with its range and then its text; a text alone is a status line.
  if (pendingRange_ >= 0) {
    progress_.Begin(text, pendingRange_);
    pendingRange_ = -1;
  } else {
    Line(text);
  }
}

void ConsoleDialogView::SetCounterText(platform::ProgressField field, std::string_view text) {
  progress_.SetText(field, text);
}

void ConsoleDialogView::PumpMessages() {
  // Each Ctrl-C is one press of Cancel; clearing it lets the next one be another press.
  if (platform::ConsoleInterrupt::Requested()) {
    platform::ConsoleInterrupt::Clear();
    if (dialog_ != nullptr) dialog_->OnCancelPressed();
  }
}

ConsoleDialogView::Key ConsoleDialogView::WaitForKey() {
  for (;;) {
    if (platform::ConsoleInterrupt::Requested()) {
      platform::ConsoleInterrupt::Clear();
      return Key::Interrupt;
    }
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&input, 1, 100);
    if (ready < 0 && errno != EINTR) return Key::EndOfInput;
    if (ready <= 0) continue;
    char c;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Key::EndOfInput;
    if (c == '\n') return Key::Enter;
  }
}

int ConsoleDialogView::Run(bool interactive) {
  if (dialog_ == nullptr) return 1;
  BuildDialog& dialog = *dialog_;
  if (dialog.TheaterDir().empty()) Line(kConsoleNoDirectory);
  bool closedByItself = false;
  while (ended_ == DialogResult::Open) {
    if (!posted_.empty()) {
      Posted next = posted_.front();
      posted_.pop_front();
      if (next == Posted::Quit) break;
      dialog.OnCreate();
      continue;
    }
    if (platform::ConsoleInterrupt::Requested()) {
      platform::ConsoleInterrupt::Clear();
      dialog.OnCancelPressed();
      continue;
    }
    if (!interactive) {
      // Nobody can press a button: an idle dialog closes as by Cancel, and so does a
      // failed one, whose result must not read as a success.
      if (dialog.State() == DialogState::Idle) Line(kConsoleNothingToPress);
      closedByItself = dialog.State() == DialogState::Failed && !dialog.CancelledByUser();
      while (ended_ == DialogResult::Open) dialog.OnCancelPressed();
      break;
    }
    if (dialog.State() == DialogState::Idle) {
      std::fputs(std::string(kConsoleCreatePrompt).c_str(), out_);
      std::fflush(out_);
      Key key = WaitForKey();
      if (key != Key::Enter) std::fputc('\n', out_);  // the terminal echoed no line end
      if (key == Key::Enter) {
        dialog.OnCreate();
      } else {
        dialog.OnCancelPressed();
      }
      continue;
    }
    // A failed build: the status stays on screen until the user closes it.
    Line(kConsoleFailedHint);
    WaitForKey();
    while (ended_ == DialogResult::Open) dialog.OnCancelPressed();
  }
  if (dialog.QuitRequested()) return dialog.ExitCode();
  return closedByItself ? 1 : 0;
}

}  // namespace lodforge

namespace lodforge {

int RunConsoleBuilder(const BuilderCommandLine& line, platform::Registry& registry,
                      const PathMapper& toNative) {
  // A second Ctrl-C that comes before the first was seen closes the program as Cancel.
  platform::ConsoleInterrupt::Install(0);
  ConsoleDialogView view;
  TheaterBuildJob job(view.Messages());
  BuildDialog dialog(view, job);
  view.Attach(dialog);
  dialog.ApplyCommandLine(line);
  platform::ConsoleChooser chooser;
  dialog.Initialise(registry, toNative, chooser);
  return view.Run(::isatty(STDIN_FILENO) != 0);
}

}  // namespace lodforge
