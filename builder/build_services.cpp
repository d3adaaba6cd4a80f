#include "builder/build_services.h"

#include <utility>

namespace builder {

BuildServices::BuildServices(platform::Progress& progress, platform::Messages& messages,
                             std::string programName)
    : progress_(progress), messages_(messages), programName_(std::move(programName)) {}

void BuildServices::BeginProgress(std::string_view text, int n) { progress_.Begin(text, ProgressRange(n)); }

void BuildServices::StepProgress() { progress_.Step(); }

void BuildServices::SetCounterText(platform::ProgressField field, std::string_view text) {
  progress_.SetText(field, text);
}

int BuildServices::FailAndQuit(std::string_view text) {
  Notify(text);
  quitRequested = true;
  quitExitCode = 1;
  return 0;
}

void BuildServices::Notify(std::string_view text) {
  messages_.Show(programName_, text, platform::MessageIcon::None, platform::MessageButtons::Ok);
}

bool BuildServices::CancelRequested() { return progress_.CancelRequested(); }

}  // namespace builder
