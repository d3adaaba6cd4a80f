#pragma once
// A stop signal sent to the test's own process the way a terminal or kill(1) sends it,
// waited for until platform::StopSignals has handed it to the policy, so that a case sees
// its effect at once.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/stop_signals.h"

namespace testing_support {

/// Sends `signal` to the whole process and returns once the policy took it (10 s at most);
/// a policy that ends the process ends it here.
inline void SendStopSignal(int signal) {
  const unsigned before = platform::StopSignals::Taken();
  ::kill(::getpid(), signal);
  for (int waited = 0; waited < 10000 && platform::StopSignals::Taken() == before; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace testing_support
