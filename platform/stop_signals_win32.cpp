#include "platform/stop_signals.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "platform/file.h"

// Windows calls a console control handler on a thread it makes for the event. The handler
// only queues the event; the watching thread hands it to the policy, as on POSIX. A close,
// logoff or shutdown ends the process once its handler returns, so that handler waits (a
// while, less than the system grants) until the policy has had the event.

namespace platform {

namespace {

/// How long a close event's handler waits for the policy: Windows ends the process after
/// about five seconds whatever happens.
constexpr std::chrono::milliseconds kCloseWait{4500};

std::atomic<unsigned> taken{0};

/// The events on their way from the handler to the watcher.
struct Events {
  std::deque<StopSignal> queue;
  unsigned queued = 0;  // signals queued so far
  unsigned handed = 0;  // of them handed to the policy, its call returned
  bool quit = false;
};

std::mutex gate;  // guards `current` and what it holds
std::condition_variable changed;
Events* current = nullptr;

BOOL WINAPI OnControlEvent(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  const bool terminate = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
  if (!interrupt && !terminate) return FALSE;
  std::unique_lock lock(gate);
  if (current == nullptr) return FALSE;  // the next handler (the default ends the process)
  current->queue.push_back(interrupt ? StopSignal::Interrupt : StopSignal::Terminate);
  const unsigned ticket = ++current->queued;
  changed.notify_all();
  if (terminate)
    changed.wait_for(lock, kCloseWait, [ticket] { return current == nullptr || current->handed >= ticket; });
  return TRUE;
}

}  // namespace

struct StopSignals::Watch {
  Events events;
};

int StopExitCode(StopSignal signal) { return 128 + (signal == StopSignal::Terminate ? 15 : 2); }

StopSignals::StopSignals(std::function<void(StopSignal)> onSignal)
    : onSignal_(std::move(onSignal)), watch_(std::make_unique<Watch>()) {
  {
    const std::lock_guard lock(gate);
    current = &watch_->events;
  }
  watcher_ = std::thread([this] { Run(); });
  ::SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

StopSignals::~StopSignals() {
  ::SetConsoleCtrlHandler(OnControlEvent, FALSE);
  {
    const std::lock_guard lock(gate);
    watch_->events.quit = true;
    changed.notify_all();
  }
  if (watcher_.joinable()) watcher_.join();
  const std::lock_guard lock(gate);
  current = nullptr;
  changed.notify_all();  // a close handler still waiting lets the process end
}

unsigned StopSignals::Taken() { return taken.load(); }

void StopSignals::Run() {
  Events& events = watch_->events;
  std::unique_lock lock(gate);
  for (;;) {
    changed.wait(lock, [&events] { return events.quit || !events.queue.empty(); });
    if (events.quit) return;
    const StopSignal signal = events.queue.front();
    events.queue.pop_front();
    lock.unlock();  // the policy may take locks and print
    onSignal_(signal);
    taken.fetch_add(1);
    lock.lock();
    ++events.handed;
    changed.notify_all();
  }
}

void EndProcessNow(int exitCode, std::string_view line) {
  (void)WriteLastWords(line);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(exitCode));
  std::_Exit(exitCode);
}

}  // namespace platform
