#include "platform/output_file.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

// The writing thread of a background file: writes the full buffers handed to it in order,
// up to kQueued of them waiting, so that the caller runs ahead of the disk.
struct OutputFile::Background {
  static constexpr std::size_t kQueued = 8;

  explicit Background(const File& out) : file(out), thread([this] { Run(); }) {}
  ~Background() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    changed.notify_all();
    thread.join();
  }
  void Run() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      changed.wait(lock, [this] { return !queue.empty() || stop; });
      if (queue.empty()) return;
      std::vector<std::uint8_t> buffer = std::move(queue.front());
      queue.pop_front();
      const bool skip = failed;
      lock.unlock();
      const bool ok = skip || file.Write(buffer.data(), buffer.size());
      const int code = errno;
      lock.lock();
      if (!ok && !failed) {
        failed = true;
        error = code;
      }
      buffer.clear();
      spare.push_back(std::move(buffer));
      --inFlight;
      changed.notify_all();
    }
  }
  // Hands `buffer` over (waiting while the queue is full) and gives back an empty one.
  bool Hand(std::vector<std::uint8_t>& buffer) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return inFlight < kQueued; });
    if (failed) {
      errno = error;
      return false;
    }
    queue.push_back(std::move(buffer));
    ++inFlight;
    buffer.clear();
    if (!spare.empty()) {
      buffer = std::move(spare.back());
      spare.pop_back();
    }
    changed.notify_all();
    return true;
  }
  // Waits until every buffer handed over is written; false when any write failed.
  bool Idle(std::unique_lock<std::mutex>& lock) {
    changed.wait(lock, [this] { return inFlight == 0; });
    if (failed) errno = error;
    return !failed;
  }

  const File& file;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::vector<std::uint8_t>> queue;
  std::vector<std::vector<std::uint8_t>> spare;
  std::size_t inFlight = 0;  // handed over and not yet written
  bool stop = false, failed = false;
  int error = 0;
  std::thread thread;  // last: starts once the rest is set up
};

OutputFile::OutputFile(std::size_t bufferSize) : capacity_(bufferSize) {}

OutputFile::~OutputFile() { Close(); }

bool OutputFile::Create(const std::string& path) {
  Close();
  const bool created = file_.Create(path, 0644);
  failed_ = false;
  error_ = 0;
  buffer_.clear();
  buffer_.reserve(capacity_);
  if (created && background_) worker_ = std::make_unique<Background>(file_);
  return created;
}

bool OutputFile::Flush() {
  if (worker_) {
    if (!failed_ && !buffer_.empty() && !worker_->Hand(buffer_)) {
      failed_ = true;
      error_ = errno;
    }
    buffer_.clear();
    buffer_.reserve(capacity_);
    return !failed_;
  }
  if (!failed_ && !file_.Write(buffer_.data(), buffer_.size())) {
    failed_ = true;
    error_ = errno;
  }
  buffer_.clear();
  return !failed_;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (!file_.IsOpen() || failed_) return false;
  if (buffer_.size() + size > capacity_ && !Flush()) return false;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (size > capacity_) {
    buffer_.assign(bytes, bytes + size);
    return Flush();
  }
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool OutputFile::Close() {
  if (!file_.IsOpen()) return true;
  bool ok = Flush();
  int error = ok ? 0 : error_;
  if (worker_) {
    std::unique_lock<std::mutex> lock(worker_->mutex);
    if (!worker_->Idle(lock) && ok) {
      ok = false;
      error = errno;
    }
    lock.unlock();
    worker_.reset();
  }
  if (!file_.Close() && ok) {
    ok = false;
    error = errno;
  }
  if (!ok) errno = error;
  return ok;
}

}  // namespace platform
