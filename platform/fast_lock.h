#pragma once
// A lock and a condition for the thread pool's hot paths. With MinGW's posix thread model
// std::mutex and std::condition_variable are emulated over kernel semaphores (a system call
// for every wait and wake; under Wine a round trip to its server as well); Windows' own slim
// locks and condition variables spin and wait in user space first. Elsewhere they are the
// standard ones.

#include <condition_variable>
#include <mutex>

#ifdef _WIN32
#include <windows.h>
#endif

namespace platform {

#ifdef _WIN32

/// A non-recursive lock over an SRWLOCK, usable with std::lock_guard and std::unique_lock.
class FastMutex {
 public:
  FastMutex() = default;
  FastMutex(const FastMutex&) = delete;
  FastMutex& operator=(const FastMutex&) = delete;
  void lock() { ::AcquireSRWLockExclusive(&lock_); }
  bool try_lock() { return ::TryAcquireSRWLockExclusive(&lock_) != 0; }
  void unlock() { ::ReleaseSRWLockExclusive(&lock_); }
  SRWLOCK* Native() { return &lock_; }

 private:
  SRWLOCK lock_ = SRWLOCK_INIT;
};

/// A condition over a CONDITION_VARIABLE, waited on with a FastMutex held.
class FastCondition {
 public:
  FastCondition() = default;
  FastCondition(const FastCondition&) = delete;
  FastCondition& operator=(const FastCondition&) = delete;
  void notify_one() { ::WakeConditionVariable(&condition_); }
  void notify_all() { ::WakeAllConditionVariable(&condition_); }
  template <typename Predicate>
  void wait(std::unique_lock<FastMutex>& hold, Predicate ready) {
    while (!ready()) ::SleepConditionVariableSRW(&condition_, hold.mutex()->Native(), INFINITE, 0);
  }

 private:
  CONDITION_VARIABLE condition_ = CONDITION_VARIABLE_INIT;
};

#else

using FastMutex = std::mutex;
using FastCondition = std::condition_variable;

#endif

}  // namespace platform
