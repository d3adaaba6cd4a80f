/*
 * Runs the file checks and the level generation for a dialog and turns their progress calls into
 * calls on that dialog. Each of the two attaches progress_ first. textures_ is handed to the
 * checks and then used by the generation, and nothing else here sets it, so the checks have to run
 * first.
 */
#include "builder/app/theater_build_job.h"

#include "builder/app/app_texts.h"
#include "builder/generate_levels.h"
#include "platform/noted_messages.h"

namespace lodforge {

// Before Attach there is no dialog: progress calls then do nothing, and CancelRequested answers
// false.
void DialogProgress::Begin(std::string_view title, int range) {
  if (dialog_ != nullptr) dialog_->BeginProgress(title, range);
}

void DialogProgress::SetPosition(int position) {
  if (dialog_ != nullptr) dialog_->SetProgressPosition(position);
}

void DialogProgress::Step() {
  if (dialog_ != nullptr) dialog_->StepProgress();
}

void DialogProgress::SetText(platform::ProgressField field, std::string_view text) {
  if (dialog_ != nullptr) dialog_->SetCounterText(field, text);
}

bool DialogProgress::CancelRequested() { return dialog_ != nullptr && dialog_->CancelRequested(); }

// services_ is built on a reference to progress_, so progress_ must stay declared before it in the
// class.
TheaterBuildJob::TheaterBuildJob(platform::Messages& messages, RegistryNotesInBoxes notes)
    : messages_(messages), notesInBoxes_(notes), services_(progress_, messages, std::string(kProgramName)) {}

void TheaterBuildJob::ForwardQuit(BuildDialog& dialog) {
  if (services_.QuitRequested()) dialog.RequestQuit(services_.QuitExitCode());
}

int TheaterBuildJob::CheckFiles(BuildDialog& dialog) {
  progress_.Attach(dialog);
  terrain::PostLayout layout = dialog.Layout();
  // Only the checks' boxes carry the notes: they are the ones a wrong directory fails.
  platform::NotedMessages boxes(messages_, notesInBoxes_ == RegistryNotesInBoxes::Yes
                                              ? dialog.RegistryNotes()
                                              : std::vector<platform::PathNote>());
  // The checks get services of their own because their boxes go through `boxes`. A quit they ask
  // for is therefore not recorded in services_, and is passed to the dialog below instead of
  // through ForwardQuit.
  builder::BuildServices checks(progress_, boxes, services_.ProgramName());
  int result = lodforge::CheckFiles(dialog.TheaterDir(), checks, textures_, layout);
  // Written back whatever the result, because GenerateLevels takes its layout from the dialog.
  dialog.SetLayout(layout);
  if (checks.QuitRequested()) dialog.RequestQuit(checks.QuitExitCode());
  return result;
}

int TheaterBuildJob::GenerateLevels(BuildDialog& dialog) {
  progress_.Attach(dialog);
  builder::BuildSettings settings;
  settings.theaterDir = dialog.TheaterDir();
  settings.layout = dialog.Layout();
  settings.level3Only = dialog.Level3Only() != 0;
  settings.levels01Only = dialog.Levels01Only() != 0;
  int result = builder::GenerateLevels(settings, textures_.catalogue, textures_.archive, services_, &report_);
  ForwardQuit(dialog);
  return result;
}

}  // namespace lodforge
