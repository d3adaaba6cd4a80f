#include "platform/child_probe.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

namespace {

// The child's own side: quiet, no core file, never back into the caller's code.
[[noreturn]] void RunChild(int (*body)(void*), void* context) {
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
  }
  const struct rlimit noCore = {0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // stdio buffers inherited from the parent are never flushed here: _exit skips them.
  ::_exit(body(context));
}

}  // namespace

bool SucceedsInChild(int (*body)(void* context), void* context, std::chrono::milliseconds limit) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) RunChild(body, context);

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      // A display that never answers: the child is not waited for any longer.
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    const struct timespec interval = {0, 2'000'000};
    ::nanosleep(&interval, nullptr);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform
