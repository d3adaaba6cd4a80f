#pragma once
// The window thread as the rest of the program reaches it: work handed to it from any
// thread runs there, in the order it was posted. The console front end runs such a loop
// itself (WindowLoop); the Qt front end posts into Qt's event loop.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace meshmend {

class WindowThread {
 public:
  using Task = std::function<void()>;
  virtual ~WindowThread() = default;
  /// True on the window thread itself.
  virtual bool IsCurrent() const = 0;
  /// Queues `task` to run on the window thread; callable from any thread.
  virtual void Post(Task task) = 0;
  /// Runs `task` on the window thread and waits until it has run (at once when called
  /// there). The window thread must not be waiting for the caller meanwhile.
  void Send(Task task);
};

/// A loop of posted tasks and one-shot timers, run by the thread that calls Run.
class WindowLoop final : public WindowThread {
 public:
  using Clock = std::chrono::steady_clock;

  bool IsCurrent() const override;
  void Post(Task task) override;
  /// Runs `task` on the loop `delay` from now (a one-shot timer).
  void PostAfter(Clock::duration delay, Task task);
  /// Ends Run once the task that calls it has returned; later tasks stay unrun.
  void Quit();

  /// Runs posted tasks and due timers until Quit. `idle` runs at least every `tick` while
  /// nothing is due (the console polls Ctrl-C there).
  void Run(const Task& idle, Clock::duration tick = std::chrono::milliseconds(50));

 private:
  struct Timer {
    Clock::time_point due;
    Task task;
  };
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  std::deque<Timer> timers_;
  bool quit_ = false;
  std::thread::id owner_{};
  bool running_ = false;
};

}  // namespace meshmend
