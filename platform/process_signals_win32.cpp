#include "platform/process_signals.h"

#include <csignal>

namespace platform {

void SetSignalHandler(int signal, void (*handler)(int)) { std::signal(signal, handler); }

// Windows ends no program for writing past a size limit: a failed write reports itself.
void IgnoreFileSizeSignal() {}

}  // namespace platform
