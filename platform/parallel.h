#pragma once
// The data-parallel passes of every program: loops over index ranges, a pass run beside
// the calling thread, and the cap on their threads. THEATER_THREADS=N asks for at most N
// threads (1 runs everything on the calling thread). Callers split work so that the result
// does not depend on how ranges are scheduled or how many threads take them.

#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

/// Threads the loops may use: THEATER_THREADS when it holds a number, else every core.
int ParallelThreads();

/// Calls body(begin, end) over disjoint ranges covering [0, count), possibly at once on
/// several threads; returns when all are done. A range is split only while it holds more
/// than `grain` indices, so each call has enough work to pay for its scheduling. With
/// THEATER_THREADS=1 the body runs once, on the calling thread, over the whole range.
void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body);

/// ParallelFor with ranges split down to single indices where the threads want work.
inline void ParallelFor(std::size_t count, const std::function<void(std::size_t, std::size_t)>& body) {
  ParallelFor(count, 1, body);
}

/// Caps the threads of every parallel pass of the process while it lives: at
/// THEATER_THREADS when it asks, else, on machines of four cores or more, at every core
/// but `spare`, left to threads of the caller's own (such as a file's writing thread).
class ThreadLimit {
 public:
  explicit ThreadLimit(int spare = 0);
  ~ThreadLimit();
  ThreadLimit(const ThreadLimit&) = delete;
  ThreadLimit& operator=(const ThreadLimit&) = delete;

 private:
  struct Control;
  std::unique_ptr<Control> control_;
};

/// Work that runs on the pool's threads while the calling thread goes on with its own;
/// with one thread it runs in Wait. Its ParallelFor loops share the same threads.
class BackgroundTasks {
 public:
  BackgroundTasks();
  /// Waits for the tasks still running.
  ~BackgroundTasks();
  BackgroundTasks(const BackgroundTasks&) = delete;
  BackgroundTasks& operator=(const BackgroundTasks&) = delete;

  /// Starts `task`; it may run at once, later, or only in Wait.
  void Run(std::function<void()> task);
  /// Returns when every task started has ended.
  void Wait();

 private:
  struct Group;
  std::unique_ptr<Group> group_;
};

}  // namespace platform
