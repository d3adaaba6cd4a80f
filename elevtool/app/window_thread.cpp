/*
 * Carries work from any thread to the one that runs the loop. Posted tasks and timers wait in two
 * queues under one mutex; Run takes one entry at a time and calls it with the mutex released, so a
 * task may itself post, set a timer or quit. Send builds its wait on Post and on the thread check.
 */
#include "elevtool/app/window_thread.h"

#include <algorithm>
#include <future>

namespace meshmend {

void WindowThread::Send(Task task) {
  if (IsCurrent()) {
    task();
    return;
  }
  std::promise<void> done;
  std::future<void> ran = done.get_future();
  // Capturing locals by reference holds because Send does not return before the task has set the
  // promise.
  Post([&task, &done] {
    task();
    done.set_value();
  });
  ran.wait();
}

bool WindowLoop::IsCurrent() const {
  std::lock_guard lock(mutex_);
  // Before the loop runs, the thread that will run it is the window thread.
  return !running_ || owner_ == std::this_thread::get_id();
}

void WindowLoop::Post(Task task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WindowLoop::PostAfter(Clock::duration delay, Task task) {
  {
    std::lock_guard lock(mutex_);
    timers_.push_back({Clock::now() + delay, std::move(task)});
    // Keeps the earliest timer in front; the stable sort leaves timers due at the same instant in
    // the order they were added.
    std::stable_sort(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
  }
  wake_.notify_one();
}

void WindowLoop::Quit() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
}

void WindowLoop::Run(const Task& idle, Clock::duration tick) {
  {
    std::lock_guard lock(mutex_);
    owner_ = std::this_thread::get_id();
    running_ = true;
  }
  auto lastIdle = Clock::now();
  for (;;) {
    // Idle work runs on time even while updates keep arriving.
    if (Clock::now() - lastIdle >= tick) {
      lastIdle = Clock::now();
      if (idle) idle();
    }
    Task next;
    {
      std::unique_lock lock(mutex_);
      if (quit_) break;
      auto now = Clock::now();
      if (!tasks_.empty()) {
        next = std::move(tasks_.front());
        tasks_.pop_front();
      } else if (!timers_.empty() && timers_.front().due <= now) {
        next = std::move(timers_.front().task);
        timers_.pop_front();
      } else {
        auto until = lastIdle + tick;
        if (!timers_.empty()) until = std::min(until, timers_.front().due);
        // With a 50 ms tick and a timer due 20 ms after the last idle, this sleeps 20 ms. An early
        // wake is harmless, since the loop checks everything again.
        wake_.wait_until(lock, until);
        continue;
      }
    }
    next();
  }
  std::lock_guard lock(mutex_);
  running_ = false;
}

}  // namespace meshmend
