#pragma once
// Ctrl-C (SIGINT) and SIGTERM on meshmend's console: the first asks the run to stop, the
// second ends the program at once. Both are taken by platform::StopSignals on a thread of
// their own, which runs the caller's ending at the second; that ending may take locks (so
// that no file is renamed half-way through it) and print.

#include <atomic>
#include <functional>
#include <optional>

#include "platform/stop_signals.h"

namespace meshmend {

/// While alive, Ctrl-C and SIGTERM are taken. Only one instance at a time.
class ConsoleStop {
 public:
  /// `endNow(first)` runs on the watching thread at the second signal, with the first one,
  /// and must end the process (platform::EndProcessNow).
  explicit ConsoleStop(std::function<void(platform::StopSignal first)> endNow);

  /// The first signal taken, none while none came.
  std::optional<platform::StopSignal> First() const;

 private:
  void OnSignal(platform::StopSignal signal);

  std::function<void(platform::StopSignal)> endNow_;
  std::atomic<bool> stopped_{false};
  std::atomic<platform::StopSignal> first_{platform::StopSignal::Interrupt};
  platform::StopSignals signals_;  // last: goes first, so no signal comes to a policy gone
};

}  // namespace meshmend
