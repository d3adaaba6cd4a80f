/*
 * Runs the passes on oneTBB: loops become tbb::parallel_for, background work goes to a
 * tbb::task_group, and a thread cap is a tbb::global_control held for as long as its ThreadLimit
 * lives.
 */
#include "platform/parallel.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/info.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <algorithm>

#include "platform/thread_request.h"

namespace platform {

int ParallelThreads() { return RequestedThreads().value_or(tbb::info::default_concurrency()); }

void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body) {
  if (count == 0) return;
  if (count == 1 || RequestedThreads() == 1) {
    body(0, count);
    return;
  }
  // A blocked_range needs a positive grain, so 0 is raised to 1. It is halved only while larger
  // than the grain.
  tbb::parallel_for(tbb::blocked_range<std::size_t>(0, count, std::max<std::size_t>(grain, 1)),
                    [&](const tbb::blocked_range<std::size_t>& range) { body(range.begin(), range.end()); });
}

struct ThreadLimit::Control {
  explicit Control(int threads) : control(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads)) {}
  tbb::global_control control;
};

ThreadLimit::ThreadLimit(int spare) {
  if (auto threads = RequestedThreads()) {
    control_ = std::make_unique<Control>(*threads);
    return;
  }
  const int cores = tbb::info::default_concurrency();
  // With 8 cores, spare 2 caps at 6 and spare 20 at 1, since a cap must stay positive.
  if (spare > 0 && cores >= 4) control_ = std::make_unique<Control>(std::max(1, cores - spare));
}

ThreadLimit::~ThreadLimit() = default;

struct BackgroundTasks::Group {
  tbb::task_group group;
};

BackgroundTasks::BackgroundTasks() : group_(std::make_unique<Group>()) {}

// A tbb::task_group must be waited for before it is destroyed.
BackgroundTasks::~BackgroundTasks() { Wait(); }

void BackgroundTasks::Run(std::function<void()> task) { group_->group.run(std::move(task)); }

void BackgroundTasks::Wait() { group_->group.wait(); }

}  // namespace platform
