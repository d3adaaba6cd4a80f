#include "platform/stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/file.h"
#include "platform/process_signals.h"

namespace platform {

namespace {

std::atomic<int> wakeFd{-1};
std::atomic<unsigned> taken{0};

// For a thread that was running before the signals were blocked, which still takes them
// here: only async-signal-safe calls, the signal is passed on to the watcher.
extern "C" void OnStopSignal(int signal) {
  const int error = errno;
  const unsigned char byte = static_cast<unsigned char>(signal);
  const int fd = wakeFd.load();
  if (fd >= 0) (void)!::write(fd, &byte, 1);
  errno = error;
}

sigset_t StopSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

StopSignal SignalOf(int number) { return number == SIGTERM ? StopSignal::Terminate : StopSignal::Interrupt; }

}  // namespace

int StopExitCode(StopSignal signal) { return 128 + (signal == StopSignal::Terminate ? SIGTERM : SIGINT); }

struct StopSignals::Watch {
  int pipe[2] = {-1, -1};  // wakes the watcher: a signal a handler caught, or 0 to quit
  int signalFd = -1;       // the blocked signals, read as they come
  sigset_t previousMask;
};

StopSignals::StopSignals(std::function<void(StopSignal)> onSignal)
    : onSignal_(std::move(onSignal)), watch_(std::make_unique<Watch>()) {
  SetSignalHandler(SIGINT, OnStopSignal);
  SetSignalHandler(SIGTERM, OnStopSignal);
  // Blocked here, so in every thread this one starts later (the watcher, the run's workers).
  const sigset_t set = StopSet();
  pthread_sigmask(SIG_BLOCK, &set, &watch_->previousMask);
  watch_->signalFd = ::signalfd(-1, &set, SFD_CLOEXEC);
  if (::pipe2(watch_->pipe, O_CLOEXEC) == 0) {
    wakeFd = watch_->pipe[1];
    watcher_ = std::thread([this] { Run(); });
  }
}

StopSignals::~StopSignals() {
  wakeFd = -1;
  if (watcher_.joinable()) {
    const unsigned char quit = 0;
    (void)!::write(watch_->pipe[1], &quit, 1);
    watcher_.join();
  }
  // A signal that came after the watcher went is taken by the handler once unblocked.
  pthread_sigmask(SIG_SETMASK, &watch_->previousMask, nullptr);
  SetSignalHandler(SIGINT, SIG_DFL);
  SetSignalHandler(SIGTERM, SIG_DFL);
  for (int fd : watch_->pipe)
    if (fd >= 0) ::close(fd);
  if (watch_->signalFd >= 0) ::close(watch_->signalFd);
}

unsigned StopSignals::Taken() { return taken.load(); }

void StopSignals::Run() {
  const int signalFd = watch_->signalFd;
  const int wake = watch_->pipe[0];
  auto hand = [this](int number) {
    onSignal_(SignalOf(number));
    taken.fetch_add(1);
  };
  for (;;) {
    pollfd fds[2] = {{wake, POLLIN, 0}, {signalFd, POLLIN, 0}};
    const int ready = ::poll(fds, signalFd >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return;
    if (fds[1].revents & POLLIN) {
      signalfd_siginfo info = {};
      if (::read(signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) hand(static_cast<int>(info.ssi_signo));
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      unsigned char byte = 0;
      const ssize_t n = ::read(wake, &byte, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0 || byte == 0) return;
      hand(byte);
    }
  }
}

void EndProcessNow(int exitCode, std::string_view line) {
  (void)WriteLastWords(line);
  ::_exit(exitCode);
}

}  // namespace platform
