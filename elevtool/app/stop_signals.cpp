#include "elevtool/app/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process_signals.h"

namespace meshmend {

namespace {

std::atomic<int> firstSignal{0};
std::atomic<int> wakeFd{-1};

// Only async-signal-safe calls: the first signal is recorded, a later one wakes the watcher.
extern "C" void OnStopSignal(int signal) {
  const int error = errno;
  int none = 0;
  if (!firstSignal.compare_exchange_strong(none, signal)) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = wakeFd.load();
    if (fd >= 0) (void)!::write(fd, &byte, 1);
  }
  errno = error;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int signal)> endNow) : endNow_(std::move(endNow)) {
  firstSignal = 0;
  if (::pipe2(pipe_, O_CLOEXEC) == 0) {
    wakeFd = pipe_[1];
    watcher_ = std::thread([this] { Watch(); });
  }
  platform::SetSignalHandler(SIGINT, OnStopSignal);
  platform::SetSignalHandler(SIGTERM, OnStopSignal);
}

StopSignals::~StopSignals() {
  platform::SetSignalHandler(SIGINT, SIG_DFL);
  platform::SetSignalHandler(SIGTERM, SIG_DFL);
  wakeFd = -1;
  if (watcher_.joinable()) {
    const unsigned char quit = 0;
    (void)!::write(pipe_[1], &quit, 1);
    watcher_.join();
  }
  for (int fd : pipe_)
    if (fd >= 0) ::close(fd);
}

int StopSignals::First() { return firstSignal.load(); }

void StopSignals::Watch() {
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = ::read(pipe_[0], &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == 0) return;
    endNow_(firstSignal.load());
  }
}

}  // namespace meshmend
