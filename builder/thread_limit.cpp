#include "builder/thread_limit.h"

#include <tbb/global_control.h>
#include <tbb/info.h>

#include <algorithm>

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace builder {

struct ThreadLimit::Control {
  explicit Control(int threads) : control(tbb::global_control::max_allowed_parallelism, static_cast<std::size_t>(threads)) {}
  tbb::global_control control;
};

std::optional<int> RequestedThreads() {
  const char* text = std::getenv("THEATER_THREADS");
  if (text == nullptr || *text == '\0') return std::nullopt;
  int value = 0;
  const char* end = text + std::strlen(text);
  auto [at, error] = std::from_chars(text, end, value);
  if (error != std::errc() || at != end || value < 1) return std::nullopt;
  return value;
}

ThreadLimit::ThreadLimit(int spare) {
  if (auto threads = RequestedThreads()) {
    control_ = std::make_unique<Control>(*threads);
    return;
  }
  const int cores = tbb::info::default_concurrency();
  if (spare > 0 && cores >= 4) control_ = std::make_unique<Control>(std::max(1, cores - spare));
}

ThreadLimit::~ThreadLimit() = default;

}  // namespace builder
