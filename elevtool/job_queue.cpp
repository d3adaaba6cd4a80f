#include "elevtool/job_queue.h"

#include <future>
#include <memory>
#include <string>
#include <utility>

namespace elevtool {

namespace {

/// How long Shutdown waits at a time for the worker's next call or its end.
constexpr std::chrono::milliseconds kShutdownWait{20};
/// How long one Pump runs queued items before it lets the window's events have a turn.
constexpr std::chrono::milliseconds kPumpSlice{20};
/// Progress items the worker may have queued before it waits for the window thread to
/// show them: a pass that reports faster than the window shows cannot fill memory.
constexpr std::size_t kMaxQueuedProgress = 4096;

}  // namespace

struct JobQueue::Item {
  enum class Kind { Command, Call, WorkerDone } kind = Kind::Command;
  Command command = Command::CmdFinish;
  std::function<void()> call;
  std::shared_ptr<WorkerResult> result;
};

/// Progress of the worker, shown by the window thread in the order it was given.
class JobQueue::RelayedProgress final : public platform::Progress {
 public:
  explicit RelayedProgress(JobQueue& queue) : queue_(queue) {}
  // Sent: the stage is on the display, and an Abort pressed as it appears is seen, before
  // the pass begins.
  void Begin(std::string_view title, int range) override {
    queue_.SendAndWait([&] { queue_.progress_.Begin(title, range); });
  }
  void SetPosition(int position) override {
    Relay([position](platform::Progress& p) { p.SetPosition(position); });
  }
  void Step() override {
    Relay([](platform::Progress& p) { p.Step(); });
  }
  void SetText(platform::ProgressField field, std::string_view text) override {
    Relay([field, text = std::string(text)](platform::Progress& p) { p.SetText(field, text); });
  }
  void Complete() override {
    Relay([](platform::Progress& p) { p.Complete(); });
  }
  bool CancelRequested() override { return queue_.stop_.load(); }

 private:
  // Posted, not sent: the worker goes on while the window thread shows it. The call holds
  // the queue, which outlives every queued item, not this object.
  void Relay(std::function<void(platform::Progress&)> show) {
    Item item;
    item.kind = Item::Kind::Call;
    item.call = [queue = &queue_, show = std::move(show)] { show(queue->progress_); };
    queue_.Enqueue(std::move(item), true);
  }
  JobQueue& queue_;
};

/// Message boxes of the worker: shown by the window thread while the worker waits.
class JobQueue::RelayedMessages final : public platform::Messages {
 public:
  explicit RelayedMessages(JobQueue& queue) : queue_(queue) {}
  platform::MessageAnswer Show(std::string_view caption, std::string_view text, platform::MessageIcon icon,
                               platform::MessageButtons buttons, platform::MessageText style) override {
    platform::MessageAnswer answer = platform::MessageAnswer::Ok;
    queue_.SendAndWait([&] { answer = queue_.messages_.Show(caption, text, icon, buttons, style); });
    return answer;
  }

 private:
  JobQueue& queue_;
};

JobQueue::JobQueue(JobSteps& steps, platform::Progress& progress, platform::Messages& messages)
    : steps_(steps), progress_(progress), messages_(messages) {}

JobQueue::~JobQueue() { Shutdown(); }

void JobQueue::Shutdown() {
  stop_ = true;
  shuttingDown_ = true;
  // The worker may wait for the window thread: keep serving it until it ends.
  while (WorkerRunning()) Pump(kShutdownWait);
  if (worker_.joinable()) worker_.join();
}

bool JobQueue::WorkerRunning() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return workerRunning_;
}

void JobQueue::SetWakeCallback(std::function<void()> wake) {
  std::lock_guard<std::mutex> lock(mutex_);
  wake_ = std::move(wake);
}

void JobQueue::Enqueue(Item item, bool progress) {
  std::function<void()> wake;
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (progress) drained_.wait(lock, [&] { return queue_.size() < kMaxQueuedProgress; });
    if (item.kind == Item::Kind::Command && item.command == Command::CmdFinish) {
      // One finish step per failure or abort: a second request joins the pending one.
      if (finishQueued_) return;
      finishQueued_ = true;
    }
    queue_.push_back(std::move(item));
    wake = wake_;
  }
  queued_.notify_all();
  if (wake) wake();
}

void JobQueue::Post(Command command) {
  Item item;
  item.command = command;
  Enqueue(std::move(item));
}

void JobQueue::PostFinish() { Post(Command::CmdFinish); }

void JobQueue::Abort() {
  if (ended_) return;
  stop_ = true;
  PostFinish();
}

void JobQueue::SendAndWait(const std::function<void()>& call) {
  std::promise<void> done;
  std::future<void> ready = done.get_future();
  Item item;
  item.kind = Item::Kind::Call;
  item.call = [&] {
    call();
    done.set_value();
  };
  Enqueue(std::move(item));
  ready.wait();
}

bool JobQueue::Pump(std::chrono::milliseconds wait) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (queue_.empty()) queued_.wait_for(lock, wait, [&] { return !queue_.empty(); });
  const auto sliceEnd = std::chrono::steady_clock::now() + kPumpSlice;
  while (!queue_.empty()) {
    if (std::chrono::steady_clock::now() >= sliceEnd) {
      // A worker that keeps relaying must not hold the window thread: the rest waits for
      // the next pump, which the wake asks for.
      std::function<void()> wake = wake_;
      lock.unlock();
      if (wake) wake();
      return !ended_;
    }
    Item item = std::move(queue_.front());
    queue_.pop_front();
    if (item.kind == Item::Kind::Command && item.command == Command::CmdFinish) finishQueued_ = false;
    lock.unlock();
    drained_.notify_all();
    Execute(item);
    lock.lock();
  }
  return !ended_;
}

void JobQueue::Execute(Item& item) {
  switch (item.kind) {
    case Item::Kind::Call:
      item.call();  // worker calls are served even after the end, so the worker can finish
      return;
    case Item::Kind::WorkerDone:
      WorkerEnded(*item.result);
      return;
    case Item::Kind::Command:
      if (!ended_ && !shuttingDown_) Dispatch(item.command);
      return;
  }
}

void JobQueue::Dispatch(Command command) {
  if (command == Command::CmdFinish)
    RunFinish();
  else
    steps_.Run(command);
}

void JobQueue::RunFinish() {
  stop_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (workerRunning_) {
      // What the finish step releases belongs to the worker until it has seen the stop
      // and ended.
      finishDeferred_ = true;
      finishQueued_ = true;
      return;
    }
  }
  steps_.Finish();
}

void JobQueue::StartWorker(WorkerBody body) {
  if (worker_.joinable()) worker_.join();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workerRunning_ = true;
  }
  worker_ = std::thread([this, body = std::move(body)]() mutable { RunWorker(std::move(body)); });
}

void JobQueue::RunWorker(WorkerBody body) {
  RelayedProgress progress(*this);
  RelayedMessages messages(*this);
  auto result = std::make_shared<WorkerResult>(body(progress, messages));

  Item item;
  item.kind = Item::Kind::WorkerDone;
  item.result = result;
  std::function<void()> wake;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An abort that came first takes the place of the next command; its finish step is
    // on its way. Checked under the lock Abort's finish request takes too.
    if (stop_.load() && result->next != Command::CmdFinish) result->next.reset();
    if (result->next == Command::CmdFinish) {
      if (finishQueued_) result->next.reset();
      else finishQueued_ = true;
    }
    queue_.push_back(std::move(item));
    wake = wake_;
  }
  queued_.notify_all();
  if (wake) wake();
}

void JobQueue::WorkerEnded(WorkerResult& result) {
  if (worker_.joinable()) worker_.join();
  bool deferred;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workerRunning_ = false;
    deferred = finishDeferred_;
    finishDeferred_ = false;
    if (deferred || result.next == Command::CmdFinish) finishQueued_ = false;
  }
  if (result.handBack) result.handBack();
  if (shuttingDown_) return;
  if (deferred) {
    RunFinish();
    return;
  }
  if (result.next) Dispatch(*result.next);
}

}  // namespace elevtool
