#pragma once
// The hand-over between a run's window thread and its worker: the queue of commands the
// window thread pumps, the worker thread, the run's stop flag and its one finish step.
//
// Threads: every command and call runs on the thread that calls Pump (the window thread).
// The worker shows progress and message boxes through the queue: progress is posted and
// shown in the order it was given while the worker goes on, a stage's beginning and a
// message box are sent and the worker waits for them. Post, Abort and the stop flag may be used from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/messages.h"
#include "platform/progress.h"

namespace elevtool {

/// Commands of the main window; the values are the window command identifiers.
enum class Command : int {
  JobNormals = 25001,      ///< Normals and Replace runs: one level
  JobUpdate = 25004,       ///< Update run: one level
  JobElevation = 25005,    ///< elevation import and save runs: one level
  CmdFinish = 10202,       ///< release everything; continue a multi-level run or end
  CmdOpenLevel = 10215,    ///< open the current level pair
  CmdReopenLevel = 10235,  ///< open the current level pair again (before writing)
};

/// What a worker hands back when it ends.
struct WorkerResult {
  /// The command that follows the worker. An abort that came before the worker's end
  /// takes its place, unless it is the finish step, which then joins the abort's.
  std::optional<Command> next;
  /// Gives back what the worker owned; run on the window thread when its end is pumped,
  /// before `next`, also while the queue shuts down.
  std::function<void()> handBack;
};

/// The worker's body: it shows through the relayed progress and messages it is given.
using WorkerBody = std::function<WorkerResult(platform::Progress&, platform::Messages&)>;

/// The window-thread side of a run, driven by the queue.
class JobSteps {
 public:
  virtual ~JobSteps() = default;
  /// Runs a pumped command other than CmdFinish.
  virtual void Run(Command command) = 0;
  /// The finish step: never while a worker runs (it waits for the worker's end then).
  virtual void Finish() = 0;
};

class JobQueue {
 public:
  /// `steps` runs the commands; `progress` and `messages` are the window thread's displays
  /// (the worker's are shown on them too). All three must outlive the queue.
  JobQueue(JobSteps& steps, platform::Progress& progress, platform::Messages& messages);
  /// As Shutdown.
  ~JobQueue();
  JobQueue(const JobQueue&) = delete;
  JobQueue& operator=(const JobQueue&) = delete;

  /// Queues a command (any thread). A finish step while one is queued, or waits for the
  /// worker, joins that one: one finish step per failure or abort.
  void Post(Command command);
  /// Post(Command::CmdFinish).
  void PostFinish();
  /// The Abort button (any thread): sets the stop flag and posts the finish step, unless
  /// the run has ended.
  void Abort();
  /// Runs everything queued, waiting up to `wait` for the first item; after a slice of
  /// some milliseconds it leaves the rest to the next call and wakes the front end for it.
  /// False once the run has ended.
  bool Pump(std::chrono::milliseconds wait);
  /// Called from any thread whenever something is queued (a front end wakes its loop).
  void SetWakeCallback(std::function<void()> wake);

  /// Starts `body` on the worker thread (window thread, no worker running). Its result is
  /// pumped as the worker's end.
  void StartWorker(WorkerBody body);
  /// Runs `call` on the window thread and waits for it (worker only).
  void SendAndWait(const std::function<void()>& call);
  bool WorkerRunning() const;

  /// The stop flag: set by Abort, the finish step and failed jobs, cleared when a job
  /// starts; every progress the queue hands out answers CancelRequested() from it.
  void RequestStop() { stop_ = true; }
  void ClearStop() { stop_ = false; }
  bool StopRequested() const { return stop_.load(); }
  /// A progress for passes on the window thread: shown on the window thread's display at
  /// once, cancelled by the stop flag. CancelRequested() may be called from any thread.
  platform::Progress& WindowProgress() { return windowProgress_; }

  /// Ends the run: Pump returns false, commands no longer run, Abort does nothing.
  void End() { ended_ = true; }
  bool Ended() const { return ended_.load(); }

  /// Sets the stop flag, serves the worker's calls until it has ended and joins it; no
  /// command runs from here on. The owner calls it before anything the worker uses goes.
  void Shutdown();

 private:
  struct Item;
  class RelayedProgress;
  class RelayedMessages;

  /// Queues `item`; the worker's progress first waits while too much of it is queued.
  void Enqueue(Item item, bool progress = false);
  void Execute(Item& item);
  /// Runs a command, the finish step through RunFinish.
  void Dispatch(Command command);
  /// Sets the stop flag and runs the finish step, or leaves it to the worker's end.
  void RunFinish();
  void RunWorker(WorkerBody body);
  void WorkerEnded(WorkerResult& result);

  JobSteps& steps_;
  platform::Progress& progress_;
  platform::Messages& messages_;

  std::atomic<bool> stop_{false};
  std::atomic<bool> ended_{false};
  bool shuttingDown_ = false;  // window thread only

  /// Shows on progress_ directly; cancelled by stop_.
  class DirectProgress final : public platform::Progress {
   public:
    explicit DirectProgress(JobQueue& queue) : queue_(queue) {}
    void Begin(std::string_view title, int range) override { queue_.progress_.Begin(title, range); }
    void SetPosition(int position) override { queue_.progress_.SetPosition(position); }
    void Step() override { queue_.progress_.Step(); }
    void SetText(platform::ProgressField field, std::string_view text) override {
      queue_.progress_.SetText(field, text);
    }
    void Complete() override { queue_.progress_.Complete(); }
    bool CancelRequested() override { return queue_.stop_.load(); }

   private:
    JobQueue& queue_;
  };
  DirectProgress windowProgress_{*this};

  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable drained_;  // an item was taken from the queue
  std::deque<Item> queue_;
  bool finishQueued_ = false;    // a finish step is queued or waits for the worker
  bool finishDeferred_ = false;  // the finish step waits for the worker to end
  bool workerRunning_ = false;
  std::thread worker_;
  std::function<void()> wake_;
};

}  // namespace elevtool
