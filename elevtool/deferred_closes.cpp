/*
 * Hands files from any caller to one worker thread that closes them in order of arrival; mutex_
 * guards the queue and both flags, and changed_ wakes the worker for new files and waiters after
 * each close.
 */
#include "elevtool/deferred_closes.h"

#include <utility>

namespace elevtool {

DeferredCloses::~DeferredCloses() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DeferredCloses::Add(TerrainFile file) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.push_back(std::move(file));
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  }
  changed_.notify_all();
}

void DeferredCloses::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return pending_.empty() && !closing_; });
}

void DeferredCloses::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || !pending_.empty(); });
    if (pending_.empty()) return;  // ending, nothing left
    TerrainFile file = std::move(pending_.front());
    pending_.pop_front();
    // Set before unlocking: the queue may now be empty, and Wait must not return while this file
    // is still open.
    closing_ = true;
    lock.unlock();
    // Runs unlocked, so Add is not held up by a slow close.
    file.Close();
    lock.lock();
    closing_ = false;
    changed_.notify_all();
  }
}

}  // namespace elevtool
