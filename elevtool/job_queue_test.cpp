#include "elevtool/job_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/recording.h"

namespace elevtool {
namespace {

/// The window-thread side: records what the queue runs, and lets a test start workers.
class Steps final : public JobSteps {
 public:
  void Run(Command command) override {
    log.push_back("run " + std::to_string(static_cast<int>(command)));
    if (onRun) onRun(command);
  }
  void Finish() override {
    log.push_back("finish");
    finishedWithWorker = finishedWithWorker || (queue != nullptr && queue->WorkerRunning());
    if (onFinish)
      onFinish();
    else if (queue != nullptr)
      queue->End();
  }

  JobQueue* queue = nullptr;
  std::vector<std::string> log;
  std::function<void(Command)> onRun;
  /// In place of ending the run (a multi-level run goes on with its next level).
  std::function<void()> onFinish;
  bool finishedWithWorker = false;
};

/// A queue with recording displays.
struct QueueRun {
  Steps steps;
  platform::RecordingProgress progress;
  platform::RecordingMessages messages;
  JobQueue queue{steps, progress, messages};

  QueueRun() { steps.queue = &queue; }
  /// Pumps until the run has ended.
  void PumpToTheEnd() {
    for (int i = 0; i < 100000 && queue.Pump(std::chrono::milliseconds(20)); ++i) {
    }
    EXPECT_TRUE(queue.Ended());
  }
  /// A worker body that waits for the stop flag, then for `release`, and hands back `next`.
  WorkerBody WaitForStop(std::optional<Command> next, std::shared_future<void> release = {}) {
    return [this, next, release](platform::Progress& relayed, platform::Messages&) {
      relayed.Begin("worker", 3);
      while (!relayed.CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (release.valid()) release.wait();
      WorkerResult result;
      result.next = next;
      result.handBack = [this] { steps.log.push_back("hand back"); };
      return result;
    };
  }
};

constexpr int kNormals = static_cast<int>(Command::JobNormals);

TEST(JobQueue, AbortWhileAWorkerRunsFinishesOnceTheWorkerHasHandedBack) {
  QueueRun run;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  run.steps.onRun = [&](Command) { run.queue.StartWorker(run.WaitForStop(Command::JobNormals, released)); };
  run.queue.Post(Command::JobNormals);
  run.queue.Pump(std::chrono::milliseconds(0));
  ASSERT_TRUE(run.queue.WorkerRunning());

  std::thread([&] { run.queue.Abort(); }).join();  // the button, from another thread
  // The finish step comes while the worker still holds its level: it waits.
  run.queue.Pump(std::chrono::milliseconds(0));
  EXPECT_TRUE(run.queue.WorkerRunning());
  EXPECT_EQ(run.steps.log, (std::vector<std::string>{"run " + std::to_string(kNormals)}));

  release.set_value();
  run.PumpToTheEnd();
  // The worker's next job lost to the abort; the finish step ran once, after the hand-back.
  EXPECT_EQ(run.steps.log, (std::vector<std::string>{"run " + std::to_string(kNormals), "hand back", "finish"}));
  EXPECT_FALSE(run.steps.finishedWithWorker);
  EXPECT_EQ(run.progress.events, (std::vector<std::string>{"begin worker 3"}));
}

TEST(JobQueue, ManyFinishRequestsRunOneFinishStepAndNothingRunsAfterTheEnd) {
  QueueRun run;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] { i % 2 == 0 ? run.queue.Abort() : run.queue.PostFinish(); });
  for (std::thread& thread : threads) thread.join();
  run.queue.Post(Command::CmdFinish);
  // The finish step goes on with another level, which the other requests must not end.
  run.steps.onFinish = [&] {
    run.steps.onFinish = nullptr;
    run.queue.Post(Command::JobNormals);
  };
  run.steps.onRun = [&](Command) { run.queue.End(); };
  EXPECT_FALSE(run.queue.Pump(std::chrono::milliseconds(0)));
  EXPECT_EQ(run.steps.log, (std::vector<std::string>{"finish", "run " + std::to_string(kNormals)}));

  // After the end, commands are dropped and Abort queues nothing.
  run.queue.Post(Command::JobNormals);
  run.queue.Abort();
  EXPECT_FALSE(run.queue.Pump(std::chrono::milliseconds(0)));
  EXPECT_EQ(run.steps.log, (std::vector<std::string>{"finish", "run " + std::to_string(kNormals)}));
}

TEST(JobQueue, AChainOfJobsEndsWithOneFinishStepAfterTheLast) {
  // Each job's worker hands the next job on; the third hands on the finish step, which an
  // Abort posted meanwhile joins.
  QueueRun run;
  int jobs = 0;
  run.steps.onRun = [&](Command) {
    ++jobs;
    const bool last = jobs == 3;
    run.queue.ClearStop();  // as a job does when it starts
    run.queue.StartWorker([&run, last](platform::Progress&, platform::Messages&) {
      WorkerResult result;
      result.next = last ? Command::CmdFinish : Command::JobNormals;
      if (last) run.queue.PostFinish();
      result.handBack = [&run] { run.steps.log.push_back("hand back"); };
      return result;
    });
  };
  run.queue.Post(Command::JobNormals);
  run.PumpToTheEnd();
  const std::string job = "run " + std::to_string(kNormals);
  EXPECT_EQ(run.steps.log,
            (std::vector<std::string>{job, "hand back", job, "hand back", job, "hand back", "finish"}));
}

TEST(JobQueue, AWorkersResultLosesToAnAbortThatCameFirst) {
  const struct {
    const char* name;
    std::optional<Command> next;
  } cases[] = {{"next job", Command::JobNormals}, {"finish step", Command::CmdFinish}, {"nothing", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QueueRun run;
    run.steps.onRun = [&](Command) { run.queue.StartWorker(run.WaitForStop(c.next)); };
    run.queue.Post(Command::JobNormals);
    run.queue.Pump(std::chrono::milliseconds(0));
    run.queue.Abort();
    run.PumpToTheEnd();
    EXPECT_EQ(run.steps.log, (std::vector<std::string>{"run " + std::to_string(kNormals), "hand back", "finish"}));
  }
}

TEST(JobQueue, AStopSeenBeforeItsFinishStepIsQueuedStillDropsTheNextJob) {
  // A failed job sets the stop flag before it posts its finish step: a worker ending in
  // between must not start the next job.
  QueueRun run;
  std::promise<void> returning;
  run.steps.onRun = [&](Command) {
    run.queue.StartWorker([&](platform::Progress& relayed, platform::Messages&) {
      while (!relayed.CancelRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      WorkerResult result;
      result.next = Command::JobNormals;
      result.handBack = [&] { run.steps.log.push_back("hand back"); };
      returning.set_value();
      return result;
    });
  };
  run.queue.Post(Command::JobNormals);
  run.queue.Pump(std::chrono::milliseconds(0));
  run.queue.RequestStop();
  returning.get_future().wait();
  for (int i = 0; i < 1000 && run.queue.WorkerRunning(); ++i) run.queue.Pump(std::chrono::milliseconds(20));
  EXPECT_EQ(run.steps.log, (std::vector<std::string>{"run " + std::to_string(kNormals), "hand back"}));
  run.queue.PostFinish();
  run.PumpToTheEnd();
  EXPECT_EQ(run.steps.log, (std::vector<std::string>{"run " + std::to_string(kNormals), "hand back", "finish"}));
}

/// Boxes answered from a script, with the thread each was shown on.
class ThreadMessages final : public platform::Messages {
 public:
  platform::MessageAnswer Show(std::string_view caption, std::string_view, platform::MessageIcon,
                               platform::MessageButtons, platform::MessageText) override {
    shown.emplace_back(caption);
    threads.push_back(std::this_thread::get_id());
    return platform::MessageAnswer::No;
  }
  std::vector<std::string> shown;
  std::vector<std::thread::id> threads;
};

TEST(JobQueue, TheWorkersProgressAndBoxesAreShownOnThePumpingThreadInTheirOrder) {
  Steps steps;
  platform::RecordingProgress progress;
  ThreadMessages messages;
  JobQueue queue(steps, progress, messages);
  steps.queue = &queue;
  std::optional<platform::MessageAnswer> answer;
  steps.onRun = [&](Command) {
    queue.StartWorker([&](platform::Progress& relayed, platform::Messages& boxes) {
      relayed.Begin("saving", 2);
      relayed.Step();
      answer = boxes.Show("Write error", "text", platform::MessageIcon::Error, platform::MessageButtons::YesNo);
      relayed.SetText(platform::ProgressField::Counter, "2");
      relayed.Complete();
      WorkerResult result;
      result.next = Command::CmdFinish;
      return result;
    });
  };
  queue.Post(Command::JobNormals);
  for (int i = 0; i < 100000 && queue.Pump(std::chrono::milliseconds(20)); ++i) {
  }
  ASSERT_TRUE(queue.Ended());
  EXPECT_EQ(answer, platform::MessageAnswer::No);
  EXPECT_EQ(messages.shown, (std::vector<std::string>{"Write error"}));
  EXPECT_EQ(messages.threads, (std::vector<std::thread::id>{std::this_thread::get_id()}));
  EXPECT_EQ(progress.events, (std::vector<std::string>{"begin saving 2", "step", "text counter 2", "complete"}));
  EXPECT_EQ(steps.log, (std::vector<std::string>{"run " + std::to_string(kNormals), "finish"}));
}

TEST(JobQueue, ShutdownServesAWorkerWaitingForABoxAndRunsNothingAfterIt) {
  Steps steps;
  platform::RecordingProgress progress;
  platform::RecordingMessages messages;
  bool handedBack = false;
  // The worker shows its box only once the pump has returned, so that nothing but the
  // shutdown can serve it (a pump that served it would go on to the next command).
  std::promise<void> pumped;
  std::shared_future<void> pumpReturned = pumped.get_future().share();
  {
    JobQueue queue(steps, progress, messages);
    steps.queue = &queue;
    steps.onRun = [&](Command) {
      queue.StartWorker([&](platform::Progress&, platform::Messages& boxes) {
        pumpReturned.wait();
        boxes.Show("Write error", "text", platform::MessageIcon::Error, platform::MessageButtons::Ok);
        WorkerResult result;
        result.next = Command::JobNormals;
        result.handBack = [&] { handedBack = true; };
        return result;
      });
    };
    queue.Post(Command::JobNormals);
    queue.Pump(std::chrono::milliseconds(0));
    pumped.set_value();
  }  // the queue goes while its worker waits for the window thread
  EXPECT_TRUE(handedBack);
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(steps.log, (std::vector<std::string>{"run " + std::to_string(kNormals)}));
}

/// A display that presses Abort as a stage begins, and counts the positions it shows.
class AbortOnBegin final : public platform::Progress {
 public:
  void Begin(std::string_view, int) override {
    if (queue != nullptr) queue->Abort();
  }
  void SetPosition(int) override { shown.fetch_add(1); }
  void Step() override {}
  void SetText(platform::ProgressField, std::string_view) override {}
  bool CancelRequested() override { return false; }

  JobQueue* queue = nullptr;
  std::atomic<long long> shown{0};
};

TEST(JobQueue, AStageBeginsOnTheDisplayBeforeTheWorkerGoesOn) {
  // An Abort pressed as the stage appears is seen by the pass that follows it.
  Steps steps;
  AbortOnBegin progress;
  platform::RecordingMessages messages;
  JobQueue queue(steps, progress, messages);
  steps.queue = &queue;
  progress.queue = &queue;
  bool seenAtOnce = false;
  steps.onRun = [&](Command) {
    queue.StartWorker([&](platform::Progress& relayed, platform::Messages&) {
      relayed.Begin("loading", 10);
      seenAtOnce = relayed.CancelRequested();
      return WorkerResult{Command::JobNormals, {}};
    });
  };
  queue.Post(Command::JobNormals);
  for (int i = 0; i < 100000 && queue.Pump(std::chrono::milliseconds(20)); ++i) {
  }
  EXPECT_TRUE(seenAtOnce);
  // The worker's next job lost to the abort.
  EXPECT_EQ(steps.log, (std::vector<std::string>{"run " + std::to_string(kNormals), "finish"}));
}

TEST(JobQueue, AWorkerThatKeepsRelayingNeitherHoldsThePumpNorRunsFarAhead) {
  Steps steps;
  AbortOnBegin progress;  // counts what is shown; no stage begins here
  platform::RecordingMessages messages;
  JobQueue queue(steps, progress, messages);
  steps.queue = &queue;
  constexpr long long kBound = 1'000'000;  // ends the worker if nothing else does
  std::atomic<long long> relayed{0};
  long long furthestAhead = 0;
  steps.onRun = [&](Command) {
    queue.StartWorker([&](platform::Progress& display, platform::Messages&) {
      for (long long i = 0; i < kBound && !display.CancelRequested(); ++i) {
        furthestAhead = std::max(furthestAhead, relayed.load() - progress.shown.load());
        relayed.fetch_add(1);
        display.SetPosition(static_cast<int>(i));
      }
      return WorkerResult{};
    });
  };
  queue.Post(Command::JobNormals);
  queue.Pump(std::chrono::milliseconds(0));  // starts the worker
  // Left alone a while, the worker must wait for the window thread.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // A pump returns while the worker still relays, so that the window's events get a turn.
  queue.Pump(std::chrono::milliseconds(0));
  EXPECT_TRUE(queue.WorkerRunning());
  queue.Abort();
  for (int i = 0; i < 100000 && queue.Pump(std::chrono::milliseconds(20)); ++i) {
  }
  EXPECT_TRUE(queue.Ended());
  EXPECT_LT(relayed.load(), kBound);
  EXPECT_EQ(progress.shown.load(), relayed.load());  // every position shown, none lost
  EXPECT_LE(furthestAhead, 4096 + 1);  // the queue's bound, and the one being shown
  EXPECT_GT(furthestAhead, 0);
}

TEST(JobQueue, TheWindowProgressShowsAtOnceAndAnswersTheStopFlag) {
  QueueRun run;
  platform::Progress& progress = run.queue.WindowProgress();
  progress.Begin("load", 4);
  progress.SetPosition(1);
  EXPECT_EQ(run.progress.events, (std::vector<std::string>{"begin load 4", "pos 1"}));
  run.progress.cancel = true;  // the display's own cancel is not the run's
  EXPECT_FALSE(progress.CancelRequested());
  run.queue.Abort();
  EXPECT_TRUE(progress.CancelRequested());
  run.queue.ClearStop();
  EXPECT_FALSE(progress.CancelRequested());
}

}  // namespace
}  // namespace elevtool
