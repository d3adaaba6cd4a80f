/*
 * Passes progress, texts and boxes from the generation passes on to the back ends it was given,
 * and keeps the little state a run leaves behind: the quit request, the texture count and the
 * far-tile count.
 */
#include "builder/build_services.h"

#include <utility>

#include "builder/build_texts.h"
#include "platform/text_util.h"

namespace builder {

BuildServices::BuildServices(platform::Progress& progress, platform::Messages& messages,
                             std::string programName)
    : progress_(progress), messages_(messages), programName_(std::move(programName)) {}

void BuildServices::BeginProgress(std::string_view text, int n) { progress_.Begin(text, ProgressRange(n)); }

void BuildServices::StepProgress() { progress_.Step(); }

void BuildServices::SetCounterText(platform::ProgressField field, std::string_view text) {
  progress_.SetText(field, text);
}

// Ends nothing itself: the quit is only recorded, after the box has returned, and the passes still
// have to unwind. The 0 lets a caller report and return failure in one statement.
int BuildServices::FailAndQuit(std::string_view text) {
  Notify(text);
  quitRequested_ = true;
  quitExitCode_ = 1;
  return 0;
}

void BuildServices::Notify(std::string_view text) {
  messages_.Show(programName_, text, platform::MessageIcon::None, platform::MessageButtons::Ok);
}

bool BuildServices::CancelRequested() { return progress_.CancelRequested(); }

// The count is not reset, so a second build on the same object counts on from the first.
void BuildServices::CountTextureLoaded() {
  ++texturesLoaded_;
  SetCounterText(platform::ProgressField::Counter,
                 platform::FormatText(kTexturesCounter, {std::to_string(texturesLoaded_)}));
}

}  // namespace builder
