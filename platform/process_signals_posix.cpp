/*
 * Routes each disposition change through one sigaction call, so ignoring SIGXFSZ takes the same
 * path as installing a handler.
 */
#include "platform/process_signals.h"

#include <signal.h>

namespace platform {

void SetSignalHandler(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void IgnoreFileSizeSignal() { SetSignalHandler(SIGXFSZ, SIG_IGN); }

}  // namespace platform
