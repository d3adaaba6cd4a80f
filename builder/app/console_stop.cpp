#include "builder/app/console_stop.h"

#include <atomic>
#include <list>

#include "platform/stop_signals.h"

namespace lodforge {

namespace {

enum State : int { kIdle, kBuilding, kEnding };

std::atomic<int> pendingInterrupts{0};
std::atomic<bool> stopped{false};
std::atomic<bool> terminated{false};
std::atomic<int> state{kIdle};
// Each line is published whole before the signal watcher may read it and kept to the
// end: the watcher may be reading the one a newer line replaces.
std::list<std::string> lines;
std::atomic<const std::string*> stoppedLine{nullptr};
std::atomic<bool> installed{false};

void OnStopSignal(platform::StopSignal signal) {
  if (signal == platform::StopSignal::Terminate) {
    terminated = true;
  } else {
    pendingInterrupts.fetch_add(1);
  }
  stopped = true;
  if (state.load() != kIdle) return;
  // Outside a build the program may wait where it cannot see the request (the folder
  // prompt); a second Ctrl-C or a SIGTERM must still end it.
  if (signal == platform::StopSignal::Terminate || pendingInterrupts.load() >= 2) {
    const std::string* line = stoppedLine.load();
    platform::EndProcessNow(ConsoleStop::StoppedExitCode(), line != nullptr ? std::string_view(*line) : std::string_view());
  }
}

}  // namespace

void ConsoleStop::Install() {
  if (installed.exchange(true)) return;
  // Never ended: a signal that comes while the program ends is only recorded.
  static const platform::StopSignals* const signals = new platform::StopSignals(OnStopSignal);
  (void)signals;
}

void ConsoleStop::SetStoppedLine(const std::string& line) {
  lines.push_back(line + "\n");
  stoppedLine = &lines.back();
}

bool ConsoleStop::TakeInterrupt() {
  int pending = pendingInterrupts.load();
  while (pending > 0)
    if (pendingInterrupts.compare_exchange_weak(pending, pending - 1)) return true;
  return false;
}

bool ConsoleStop::Terminated() { return terminated.load(); }

bool ConsoleStop::Stopped() { return stopped.load(); }

int ConsoleStop::StoppedExitCode() {
  return platform::StopExitCode(terminated.load() ? platform::StopSignal::Terminate : platform::StopSignal::Interrupt);
}

ConsoleStop::Building::Building() { state = kBuilding; }

ConsoleStop::Building::~Building() {
  int building = kBuilding;
  state.compare_exchange_strong(building, succeeded_ ? kEnding : kIdle);
}

void ConsoleStop::Ending() { state = kEnding; }

}  // namespace lodforge
