/*
 * Holds the dialog's state and passes control between the window and the build job. The command
 * line is applied first, since initialisation asks for a folder only when no directory is set. A
 * build runs inside the Create handler, and the job calls back to report progress; stepping it
 * pumps window events, which is how a Cancel press gets in while the build is still on the stack.
 */
#include "builder/app/build_dialog.h"

#include "builder/app/app_texts.h"

namespace lodforge {

void RunFolderChooser(platform::FolderChooser& chooser, std::string_view title,
                      std::string& targetDir) {
  std::string_view shown = title.empty() ? kChooserDefaultTitle : title;
  if (std::optional<std::string> chosen = chooser.Choose(shown, targetDir)) targetDir = *chosen;
}

BuildDialog::BuildDialog(BuildDialogView& view, BuildJob& job) : view_(view), job_(job) {}

void BuildDialog::ApplyCommandLine(const builder::BuilderCommandLine& line) {
  theaterDir_ = line.theaterDir;
  level3Only_ = line.level3Only;
  autoRun_ = line.autoRun;
  levels01Only_ = line.levels01Only;
}

void BuildDialog::Initialise(platform::Registry& registry, const platform::PathMapper& toNative,
                             platform::FolderChooser& chooser) {
  Initialise(ReadRegistryDirs(registry, toNative), chooser);
}

void BuildDialog::Initialise(const RegistryDirs& registryDirs, platform::FolderChooser& chooser) {
  // While no build runs the flag stays 1, which lets a Cancel press close the dialog at once.
  cancelRequested_ = 1;
  registryTheaterDir_ = registryDirs.theaterDir;
  if (theaterDir_.empty()) {
    theaterDir_ = registryTheaterDir_;
    RunFolderChooser(chooser, kChooserTitle, theaterDir_);
    // Only a directory taken from the registry has anything to say about it.
    if (theaterDir_ == registryTheaterDir_) registryNotes_ = registryDirs.notes;
    // Nothing to build from: the field stays empty and "auto" has no effect.
    if (theaterDir_.empty()) return;
  }
  view_.SetDirectoryText(theaterDir_);
  view_.LoadAnimation();
  if (autoRun_ != 0) view_.PostAutoStart();
}

void BuildDialog::OnCreate() {
  if (buildStarted_ || result_ != DialogResult::Open) return;
  // Stays set for good, so a press pumped in during the build, or made after a failure, starts
  // nothing.
  buildStarted_ = true;
  createEnabled_ = false;
  view_.SetCreateEnabled(false);
  // Cleared before the job starts: the passes would otherwise see a cancel, and the first press
  // would close the dialog instead of stopping the build.
  cancelRequested_ = 0;
  state_ = DialogState::Building;
  view_.SetAnimationPlaying(true);
  view_.SetProgressVisible(true);

  int result = job_.CheckFiles(*this);
  if (result == 1) result = job_.GenerateLevels(*this);
  if (result == 1) {
    Close(DialogResult::Ok);
    return;
  }
  // A cancelled build ends here too, replacing Stopping; cancelledDuringBuild_ still tells the two
  // apart.
  state_ = DialogState::Failed;
  view_.SetPassText(kFailedText);
}

void BuildDialog::OnCancelPressed() {
  // Tests the flag before setting it: the first press during a build just requests the stop, and a
  // second one closes the dialog.
  if (cancelRequested_ != 0) Close(DialogResult::Cancel);
  if (state_ == DialogState::Building) {
    state_ = DialogState::Stopping;
    cancelledDuringBuild_ = true;
  }
  cancelRequested_ = 1;
  view_.SetAnimationPlaying(false);
}

void BuildDialog::Close(DialogResult result) {
  result_ = result;
  view_.EndDialog(result);
}

void BuildDialog::BeginProgress(std::string_view text, int n) {
  // Keeps the low 16 bits: 70000 would become 4464.
  view_.SetProgressRange(n & 0xFFFF);
  view_.SetPassText(text);
}

void BuildDialog::StepProgress() {
  view_.StepProgress();
  PumpMessages();
}

void BuildDialog::SetProgressPosition(int position) { view_.SetProgressPosition(position); }

void BuildDialog::PumpMessages() { view_.PumpMessages(); }

void BuildDialog::SetCounterText(platform::ProgressField field, std::string_view text) {
  view_.SetCounterText(field, text);
}

void BuildDialog::RequestQuit(int exitCode) {
  // The first request wins; later exit codes are dropped.
  if (quitRequested_) return;
  quitRequested_ = true;
  quitExitCode_ = exitCode;
  view_.PostQuit(exitCode);
}

}  // namespace lodforge
