#pragma once
// Closes that need not hold up a run. The close of a level file whose name a replacement
// has just taken frees the old file's blocks, which for a large level takes as long as
// loading a smaller one: it goes to a thread of the set's own while the run moves on.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "elevtool/level_files.h"

namespace elevtool {

/// Files being closed in the background, one after the other; every one is closed once
/// Wait returns or the set goes.
class DeferredCloses {
 public:
  DeferredCloses() = default;
  ~DeferredCloses();
  DeferredCloses(const DeferredCloses&) = delete;
  DeferredCloses& operator=(const DeferredCloses&) = delete;

  /// Closes `file` on the set's thread (any thread may call).
  void Add(TerrainFile file);
  /// Returns once every file added before is closed.
  void Wait();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TerrainFile> pending_;
  bool closing_ = false;  // the thread holds one it is closing
  bool ending_ = false;
  // Started by the first Add and kept waiting until the set goes: a program that ends at
  // once (a second Ctrl-C) leaves no thread that ended unjoined.
  std::thread thread_;
};

}  // namespace elevtool
