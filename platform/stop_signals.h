#pragma once
// Ctrl-C and SIGTERM, the two ways a user or the system asks a console program to stop.
// They are not taken inside a signal handler on whatever thread they hit: while a
// StopSignals lives they are blocked in every thread started from then on and read, as
// they come, by a thread of their own, which hands each to the program's policy. That
// policy may take locks and print. No worker thread is ever interrupted, and no signal
// waits for a busy one to take it (under ThreadSanitizer a thread that never reaches a
// system call would hold it for ever). Each program decides on top what a stop means.

#include <functional>
#include <memory>
#include <string_view>
#include <thread>

namespace platform {

/// A request to stop: Ctrl-C (SIGINT) or SIGTERM.
enum class StopSignal { Interrupt, Terminate };

/// The exit code of a run a stop signal ended: 130 after Ctrl-C, 143 after SIGTERM, as a
/// shell reports a program the signal killed.
int StopExitCode(StopSignal signal);

/// While alive, Ctrl-C and SIGTERM are taken and handed to `onSignal`. Only one at a time.
class StopSignals {
 public:
  /// `onSignal(signal)` runs on the watching thread, once for each signal, one at a time.
  explicit StopSignals(std::function<void(StopSignal)> onSignal);
  /// Stops watching, then restores the calling thread's signal mask and the default
  /// dispositions.
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  /// Signals handed to a policy so far, counted once its call returned.
  static unsigned Taken();

 private:
  struct Watch;
  void Run();

  std::function<void(StopSignal)> onSignal_;
  std::unique_ptr<Watch> watch_;
  std::thread watcher_;
};

/// Ends the process at once with `exitCode`, after putting `line` on stderr past any
/// buffer: no destructor, exit handler or buffered output runs, so nothing is left half
/// done by another thread's tidying up.
[[noreturn]] void EndProcessNow(int exitCode, std::string_view line = {});

}  // namespace platform
