#pragma once
// A file-size limit (ulimit -f) for a program a test starts: the test process lowers its
// own soft limit around the start, and the child inherits it. SIGXFSZ is at its default
// action meanwhile, so the child is killed on the first write past the limit unless the
// program itself ignores the signal, which it must. Windows has no such limit
// (kCanLimitFileSize): there a limit asked for is never applied.

#include <cstdint>
#include <optional>

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

namespace testing_support {

#ifdef _WIN32
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::optional<std::uint64_t> bytes) : requested_(bytes.has_value()) {}
  /// False when a limit was asked for.
  bool Ok() const { return !requested_; }

 private:
  bool requested_;
};
#else

class FileSizeLimit {
 public:
  /// Nothing changes without a limit. While one is applied, the test process itself must
  /// write no file: it would be killed as the child would.
  explicit FileSizeLimit(std::optional<std::uint64_t> bytes) {
    if (!bytes) return;
    requested_ = true;
    if (::getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    if (::sigaction(SIGXFSZ, &fallback, &oldAction_) != 0) return;
    rlimit lowered = old_;
    lowered.rlim_cur = static_cast<rlim_t>(*bytes);
    if (old_.rlim_max != RLIM_INFINITY && lowered.rlim_cur > old_.rlim_max) lowered.rlim_cur = old_.rlim_max;
    applied_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    if (!applied_) ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  ~FileSizeLimit() {
    if (!applied_) return;
    ::setrlimit(RLIMIT_FSIZE, &old_);
    ::sigaction(SIGXFSZ, &oldAction_, nullptr);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  /// False when a limit was asked for and could not be set.
  bool Ok() const { return !requested_ || applied_; }

 private:
  bool requested_ = false, applied_ = false;
  rlimit old_{};
  struct sigaction oldAction_ = {};
};
#endif

}  // namespace testing_support
