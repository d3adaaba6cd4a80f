#pragma once
// A stop signal sent to the test's own process the way a terminal or kill(1) sends it,
// waited for until platform::StopSignals has handed it to the policy, so that a case sees
// its effect at once. On Windows it is the console's Ctrl-C (SIGINT) or Ctrl-Break (any
// other) event; kCanSendStopSignals says whether it arrives (under Wine it does not).

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif
#include <signal.h>

#include <chrono>
#include <thread>

#include "platform/stop_signals.h"
#include "platform/testing/system_abilities.h"

namespace testing_support {

/// Sends `signal` to the whole process and returns once the policy took it (10 s at most);
/// a policy that ends the process ends it here.
inline void SendStopSignal(int signal) {
  const unsigned before = platform::StopSignals::Taken();
#ifdef _WIN32
  ::GenerateConsoleCtrlEvent(signal == SIGINT ? CTRL_C_EVENT : CTRL_BREAK_EVENT, 0);
#else
  ::kill(::getpid(), signal);
#endif
  for (int waited = 0; waited < 10000 && platform::StopSignals::Taken() == before; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace testing_support
