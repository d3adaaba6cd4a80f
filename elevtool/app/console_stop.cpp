#include "elevtool/app/console_stop.h"

namespace meshmend {

ConsoleStop::ConsoleStop(std::function<void(platform::StopSignal first)> endNow)
    : endNow_(std::move(endNow)), signals_([this](platform::StopSignal signal) { OnSignal(signal); }) {}

std::optional<platform::StopSignal> ConsoleStop::First() const {
  if (!stopped_.load()) return std::nullopt;
  return first_.load();
}

// Signals come one at a time, on the watching thread.
void ConsoleStop::OnSignal(platform::StopSignal signal) {
  if (!stopped_.load()) {
    first_ = signal;
    stopped_ = true;
    return;
  }
  endNow_(first_.load());
}

}  // namespace meshmend
