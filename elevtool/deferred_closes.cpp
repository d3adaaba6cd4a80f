#include "elevtool/deferred_closes.h"

#include <utility>

namespace elevtool {

void DeferredCloses::Add(TerrainFile file) {
  std::thread close([file = std::move(file)]() mutable { file.Close(); });
  std::lock_guard<std::mutex> lock(mutex_);
  closes_.push_back(std::move(close));
}

void DeferredCloses::Wait() {
  std::vector<std::thread> closes;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closes.swap(closes_);
  }
  for (std::thread& close : closes) close.join();
}

}  // namespace elevtool
