#include "builder/app/console_stop.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <list>

#include "platform/process_signals.h"

namespace lodforge {

namespace {

enum State : int { kIdle, kBuilding, kEnding };

std::atomic<int> pendingInterrupts{0};
std::atomic<bool> stopped{false};
std::atomic<bool> terminated{false};
std::atomic<int> state{kIdle};
// Each line is published whole before the handler may read it and kept to the end: a
// handler may be reading the one a newer line replaces.
std::list<std::string> lines;
std::atomic<const std::string*> stoppedLine{nullptr};
std::atomic<bool> installed{false};

extern "C" void OnStopSignal(int signal) {
  if (signal == SIGTERM) {
    terminated = true;
  } else {
    pendingInterrupts.fetch_add(1);
  }
  stopped = true;
  if (state.load() != kIdle) return;
  // Outside a build the program may wait where it cannot see the request (the folder
  // prompt); a second Ctrl-C or a SIGTERM must still end it.
  if (signal == SIGTERM || pendingInterrupts.load() >= 2) {
    if (const std::string* line = stoppedLine.load()) {
      [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line->data(), line->size());
    }
    ::_exit(terminated.load() ? 143 : 130);
  }
}

}  // namespace

void ConsoleStop::Install() {
  if (installed.exchange(true)) return;
  platform::SetSignalHandler(SIGINT, OnStopSignal);
  platform::SetSignalHandler(SIGTERM, OnStopSignal);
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

int ConsoleStop::StoppedExitCode() { return terminated.load() ? 143 : 130; }

ConsoleStop::Building::Building() { state = kBuilding; }

ConsoleStop::Building::~Building() {
  int building = kBuilding;
  state.compare_exchange_strong(building, succeeded_ ? kEnding : kIdle);
}

void ConsoleStop::Ending() { state = kEnding; }

}  // namespace lodforge
