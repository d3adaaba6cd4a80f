/*
 * Runs a loop body over chunks of an index range on TBB threads, with a thread count settled once
 * per process. A single thread or a single index skips TBB and calls the body directly.
 */
#include "elevtool/parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "platform/thread_request.h"

namespace elevtool {

int ParallelThreads() {
  static const int threads = [] {
    return platform::RequestedThreads().value_or(tbb::this_task_arena::max_concurrency());
  }();
  return threads;
}

void ParallelFor(std::size_t count, const std::function<void(std::size_t, std::size_t)>& body) {
  if (count == 0) return;
  int threads = ParallelThreads();
  if (threads <= 1 || count == 1) {
    body(0, count);
    return;
  }
  static tbb::task_arena arena(threads);
  // Chunks may run at the same time, so the body must tolerate concurrent calls; execute returns
  // after all are done.
  arena.execute([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count),
                      [&](const tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
  });
}

}  // namespace elevtool
