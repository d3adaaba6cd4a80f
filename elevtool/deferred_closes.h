#pragma once
// Closes that need not hold up a run. The close of a level file whose name a replacement
// has just taken frees the old file, page cache and blocks, which for a large level takes
// as long as loading a smaller one: it goes to a thread of its own while the run moves on.

#include <mutex>
#include <thread>
#include <vector>

#include "elevtool/level_files.h"

namespace elevtool {

/// Files being closed in the background; every one is closed once Wait returns or the
/// set goes.
class DeferredCloses {
 public:
  DeferredCloses() = default;
  ~DeferredCloses() { Wait(); }
  DeferredCloses(const DeferredCloses&) = delete;
  DeferredCloses& operator=(const DeferredCloses&) = delete;

  /// Closes `file` on a thread of its own (any thread may call).
  void Add(TerrainFile file);
  /// Returns once every file added before is closed.
  void Wait();

 private:
  std::mutex mutex_;
  std::vector<std::thread> closes_;
};

}  // namespace elevtool
