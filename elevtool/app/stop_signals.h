#pragma once
// Ctrl-C (SIGINT) and SIGTERM on the console: the first asks the run to stop, the second
// ends the program at once. The program is not ended from inside a signal handler: the
// signals are blocked in every thread started from here on and taken, as they come, by a
// thread of their own, which runs the caller's ending at the second; that ending may take
// locks (so that no file is renamed half-way through it) and print. No worker thread is
// ever interrupted, and no signal waits for a busy one to take it.

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace meshmend {

/// While alive, SIGINT and SIGTERM are caught. Only one instance at a time.
class StopSignals {
 public:
  /// `endNow(signal)` runs on the watching thread at the second signal and must end the
  /// process (with _exit).
  explicit StopSignals(std::function<void(int signal)> endNow);
  /// Restores the signal mask and the default dispositions.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// The first signal caught (SIGINT or SIGTERM), 0 while none came.
  static int First();

 private:
  void Watch();

  std::function<void(int)> endNow_;
  int pipe_[2] = {-1, -1};  // wakes the watcher: a signal caught by a handler, or 0 to quit
  int signalFd_ = -1;       // the blocked signals, read as they come
  sigset_t previousMask_;
  std::thread watcher_;
};

/// The exit code of a run a signal stopped: 128 + the signal (130 for SIGINT, 143 for SIGTERM).
inline int ExitCodeForSignal(int signal) { return 128 + signal; }

}  // namespace meshmend
