#pragma once
// THEATER_THREADS=N caps the worker threads of a run (1 = everything on the calling
// thread); unset, empty or anything but a number from 1 to 4096 leaves every core in use.

#include <memory>

namespace builder {

/// Applies platform::RequestedThreads() while it lives. Without a request, `spare` cores are left
/// to threads of the caller's own (such as a file's writing thread) on machines of four
/// cores or more.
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

}  // namespace builder
