/*
 * Holds a TBB parallelism cap for as long as a ThreadLimit lives, taken from the requested count
 * or else from the cores less the spare ones.
 */
#include "builder/thread_limit.h"

#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>

#include "platform/thread_request.h"

namespace builder {

struct ThreadLimit::Control {
  explicit Control(int threads) : control(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads)) {}
  tbb::global_control control;
};

ThreadLimit::ThreadLimit(int spare) {
  if (auto threads = platform::RequestedThreads()) {
    control_ = std::make_unique<Control>(*threads);
    return;
  }
  const int cores = tbb::info::default_concurrency();
  // With 8 cores and 1 spare the cap is 7; max keeps a large spare from asking for 0 threads.
  if (spare > 0 && cores >= 4) control_ = std::make_unique<Control>(std::max(1, cores - spare));
}

ThreadLimit::~ThreadLimit() = default;

}  // namespace builder
