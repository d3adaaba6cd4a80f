#include "builder/app/console_dialog.h"

#include <chrono>
#include <cstdio>

#include "builder/app/app_texts.h"
#include "builder/app/console_stop.h"
#include "builder/app/texture_warnings.h"
#include "builder/app/theater_build_job.h"
#include "platform/terminal.h"
#include "platform/text_util.h"

namespace lodforge {

ConsoleDialogView::ConsoleDialogView(std::FILE* out) : out_(out), messages_(out, &progress_), progress_(out) {}

void ConsoleDialogView::Line(std::string_view text) {
  progress_.SetText(platform::ProgressField::Description, text);
}

void ConsoleDialogView::SetDirectoryText(std::string_view text) {
  Line(platform::FormatText(kConsoleDirectoryLine, {text}));
}

void ConsoleDialogView::SetProgressRange(int range) { pendingRange_ = range; }

void ConsoleDialogView::SetProgressPosition(int position) { progress_.SetPosition(position); }

void ConsoleDialogView::StepProgress() { progress_.Step(); }

void ConsoleDialogView::SetPassText(std::string_view text) {
  // A pass starts with its range and then its text; a text alone is a status line.
  if (pendingRange_ >= 0) {
    // The passes stop at the first failure: one begins only after the one before it ran
    // to its end.
    progress_.Complete();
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
  if (dialog_ == nullptr) return;
  // A SIGTERM is a Cancel that also closes: the build stops and the dialog goes.
  if (ConsoleStop::Terminated()) {
    while (ended_ == DialogResult::Open) dialog_->OnCancelPressed();
    return;
  }
  // Each Ctrl-C is one press of Cancel.
  while (ConsoleStop::TakeInterrupt()) dialog_->OnCancelPressed();
}

ConsoleDialogView::Key ConsoleDialogView::WaitForKey() {
  for (;;) {
    if (ConsoleStop::TakeInterrupt() || ConsoleStop::Terminated()) return Key::Interrupt;
    const platform::InputByte input = platform::ReadInputByte(std::chrono::milliseconds(100));
    if (input.status == platform::InputByte::Status::Ended) return Key::EndOfInput;
    if (input.status == platform::InputByte::Status::Read && input.byte == '\n') return Key::Enter;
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
      Create();
      continue;
    }
    if (ConsoleStop::Terminated()) {
      PumpMessages();  // closes
      continue;
    }
    if (ConsoleStop::TakeInterrupt()) {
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
        Create();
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
  ConsoleStop::Ending();
  progress_.Finish();
  const bool stopped = ConsoleStop::Stopped() && dialog.Result() != DialogResult::Ok;
  if (buildRan_ && !stopped) Line(BuildSummaryLine(Summary()));
  if (dialog.QuitRequested()) return dialog.ExitCode();
  // A run that Ctrl-C or SIGTERM ended before a build succeeded says what it kept.
  if (stopped) {
    Line(platform::FormatText(kConsoleCancelledLine, {ShownDirectory(dialog.TheaterDir())}));
    return ConsoleStop::StoppedExitCode();
  }
  return closedByItself ? 1 : 0;
}

BuildSummary ConsoleDialogView::Summary() const {
  BuildSummary summary;
  summary.succeeded = dialog_->Result() == DialogResult::Ok;
  summary.level3Only = dialog_->Level3Only() != 0;
  summary.levels01Only = dialog_->Levels01Only() != 0;
  summary.farTiles = job_ != nullptr ? job_->FarTileCount() : 0;
  summary.theaterDir = ShownDirectory(dialog_->TheaterDir());
  summary.seconds = buildSeconds_;
  return summary;
}

void ConsoleDialogView::Create() {
  ConsoleStop::Building building;
  const auto start = std::chrono::steady_clock::now();
  dialog_->OnCreate();
  buildSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  buildRan_ = dialog_->State() != DialogState::Idle;
  if (dialog_->Result() != DialogResult::Ok) return;
  progress_.Complete();  // a build that succeeded ran its last pass to the end
  building.Succeeded();
  if (successLines_)
    for (const std::string& line : successLines_()) Line(line);
}

std::string ShownDirectory(const std::string& theaterDir) {
  return theaterDir.empty() ? std::string(kConsoleNoDirectoryName) : theaterDir;
}

int RunConsoleBuilder(const builder::BuilderCommandLine& line, const RegistryDirs& registryDirs) {
  ConsoleStop::SetStoppedLine(platform::FormatText(kConsoleCancelledLine, {ShownDirectory(line.theaterDir)}));
  ConsoleStop::Install();
  ConsoleDialogView view;
  TheaterBuildJob job(view.Messages());
  BuildDialog dialog(view, job);
  view.Attach(dialog, job);
  view.SetSuccessLines([&job] { return TextureWarningLines(job.Report()); });
  dialog.ApplyCommandLine(line);
  platform::ConsoleChooser chooser;
  dialog.Initialise(registryDirs, chooser);
  ConsoleStop::SetStoppedLine(platform::FormatText(kConsoleCancelledLine, {ShownDirectory(dialog.TheaterDir())}));
  return view.Run(platform::InputIsTerminal());
}

}  // namespace lodforge
