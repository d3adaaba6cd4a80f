#include "elevtool/app/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process_signals.h"

namespace meshmend {

namespace {

std::atomic<int> firstSignal{0};
std::atomic<int> wakeFd{-1};

// Records the first signal; true for a later one, which ends the program.
bool Record(int signal) {
  int none = 0;
  return !firstSignal.compare_exchange_strong(none, signal);
}

// For a thread that was running before the signals were blocked, which still takes them
// here. Only async-signal-safe calls: the first is recorded, a later one wakes the watcher.
extern "C" void OnStopSignal(int signal) {
  const int error = errno;
  if (Record(signal)) {
    const unsigned char byte = static_cast<unsigned char>(signal);
    const int fd = wakeFd.load();
    if (fd >= 0) (void)!::write(fd, &byte, 1);
  }
  errno = error;
}

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

StopSignals::StopSignals(std::function<void(int signal)> endNow) : endNow_(std::move(endNow)) {
  firstSignal = 0;
  platform::SetSignalHandler(SIGINT, OnStopSignal);
  platform::SetSignalHandler(SIGTERM, OnStopSignal);
  // Blocked here, so in every thread this one starts later (the watcher, the run's workers).
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, &previousMask_);
  signalFd_ = ::signalfd(-1, &set, SFD_CLOEXEC);
  if (::pipe2(pipe_, O_CLOEXEC) == 0) {
    wakeFd = pipe_[1];
    watcher_ = std::thread([this] { Watch(); });
  }
}

StopSignals::~StopSignals() {
  wakeFd = -1;
  if (watcher_.joinable()) {
    const unsigned char quit = 0;
    (void)!::write(pipe_[1], &quit, 1);
    watcher_.join();
  }
  // A signal that came after the watcher went is taken by the handler once unblocked.
  pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  platform::SetSignalHandler(SIGINT, SIG_DFL);
  platform::SetSignalHandler(SIGTERM, SIG_DFL);
  for (int fd : pipe_)
    if (fd >= 0) ::close(fd);
  if (signalFd_ >= 0) ::close(signalFd_);
}

int StopSignals::First() { return firstSignal.load(); }

void StopSignals::Watch() {
  for (;;) {
    pollfd fds[2] = {{pipe_[0], POLLIN, 0}, {signalFd_, POLLIN, 0}};
    const int ready = ::poll(fds, signalFd_ >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return;
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info = {};
      if (::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info) &&
          Record(static_cast<int>(info.ssi_signo)))
        endNow_(firstSignal.load());
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      unsigned char byte = 0;
      const ssize_t n = ::read(pipe_[0], &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == 0) return;
      endNow_(firstSignal.load());  // a second signal a handler caught
    }
  }
}

}  // namespace meshmend
