/*
 * Checks loops, thread caps and background tasks through the public interface, so most cases hold
 * for either pool; THEATER_PARALLEL_TBB selects the one that reads the cap back from oneTBB. Tests
 * that depend on the thread count set THEATER_THREADS through a scoped guard first and make any
 * ThreadLimit after it, because the limit takes the request when it is constructed. Loop bodies
 * may run at once, so they record into atomics or under a mutex unless the test asks for one
 * thread.
 */
#include "platform/parallel.h"

#include <gtest/gtest.h>
#ifdef THEATER_PARALLEL_TBB
#include <tbb/global_control.h>
#include <tbb/info.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifdef _WIN32
// Windows has no setenv: _putenv_s sets a variable, and removes it when given "".
static int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
static int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
#endif

namespace platform {
namespace {

// THEATER_THREADS for one scope.
class ThreadsRequest {
 public:
  explicit ThreadsRequest(const char* value) {
    // The value is copied because the pointer from getenv may not survive the change below. A
    // variable that was unset leaves old_ without a value, and the destructor then unsets it
    // again.
    if (const char* old = std::getenv("THEATER_THREADS")) old_ = old;
    if (value) ::setenv("THEATER_THREADS", value, 1);
    else ::unsetenv("THEATER_THREADS");
  }
  ~ThreadsRequest() {
    if (old_) ::setenv("THEATER_THREADS", old_->c_str(), 1);
    else ::unsetenv("THEATER_THREADS");
  }

 private:
  std::optional<std::string> old_;
};

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

// Collects the ranges in the order their calls took the lock, which need not be index order.
Ranges RangesOf(std::size_t count, std::size_t grain) {
  std::mutex lock;
  Ranges ranges;
  ParallelFor(count, grain, [&](std::size_t begin, std::size_t end) {
    std::lock_guard<std::mutex> hold(lock);
    ranges.emplace_back(begin, end);
  });
  return ranges;
}

TEST(ParallelFor, CoversEveryIndexOnceForEveryThreadCount) {
  struct Case {
    const char* threads;
    std::size_t count, grain;
  };
  // Seven indices under a grain of 16 fit in one range, 4097 is one more than a multiple of 8, and
  // a count of 0 must not reach the body at all.
  for (const Case& c : {Case{nullptr, 100000, 1}, Case{nullptr, 100000, 64}, Case{nullptr, 7, 16}, Case{"3", 4097, 8},
                        Case{"1", 100000, 1}, Case{nullptr, 1, 1}, Case{nullptr, 0, 8}}) {
    SCOPED_TRACE(std::string("THEATER_THREADS=") + (c.threads ? c.threads : "") + " count " + std::to_string(c.count));
    ThreadsRequest request(c.threads);
    ThreadLimit limit;
    std::vector<std::atomic<int>> seen(c.count);
    ParallelFor(c.count, c.grain, [&](std::size_t begin, std::size_t end) {
      // A failed ASSERT leaves only this call of the lambda. The indices of its range then stay
      // uncounted, so the check after the loop fails too.
      ASSERT_LT(begin, end);
      ASSERT_LE(end, c.count);
      for (std::size_t i = begin; i != end; ++i) seen[i].fetch_add(1);
    });
    for (std::size_t i = 0; i < c.count; ++i) ASSERT_EQ(seen[i].load(), 1) << "index " << i;
  }
}

TEST(ParallelFor, OneThreadRunsTheWholeRangeOnTheCallerAndAGrainIsNeverSplit) {
  {
    ThreadsRequest request("1");
    const std::thread::id caller = std::this_thread::get_id();
    // A plain int is enough: with one thread the body runs on the caller alone.
    int calls = 0;
    ParallelFor(100000, 1, [&](std::size_t begin, std::size_t end) {
      ++calls;
      EXPECT_EQ(std::this_thread::get_id(), caller);
      EXPECT_EQ(begin, 0u);
      EXPECT_EQ(end, 100000u);
    });
    EXPECT_EQ(calls, 1);
  }
  ThreadsRequest request(nullptr);
  EXPECT_EQ(RangesOf(64, 64), (Ranges{{0, 64}}));
  // Only a range above 500 is split, so the smallest halves come from 501: 250 and 251.
  for (const auto& [begin, end] : RangesOf(100000, 500)) EXPECT_GE(end - begin, 250u) << begin;
}

#ifdef THEATER_PARALLEL_TBB
TEST(ThreadLimit, CapsTheThreadsAtTheRequestOrLeavesCoresSpare) {
  {
    ThreadsRequest request("1");
    ThreadLimit limit;
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 1u);
  }
  {
    ThreadsRequest request("2");
    ThreadLimit limit(1);  // a request is taken as it is
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 2u);
  }
  ThreadsRequest request(nullptr);
  const int cores = tbb::info::default_concurrency();
  {
    // With 8 cores the cap reads 7; with fewer than four the spare is ignored and the cap stays at
    // every core.
    ThreadLimit limit(1);
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism),
              static_cast<std::size_t>(cores >= 4 ? cores - 1 : cores));
  }
  EXPECT_EQ(ParallelThreads(), cores);
}
#else
TEST(ParallelThreads, IsTheRequestElseEveryCore) {
  {
    ThreadsRequest request("3");
    EXPECT_EQ(ParallelThreads(), 3);
  }
  ThreadsRequest request(nullptr);
  EXPECT_EQ(ParallelThreads(), std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
}
#endif

// The most bodies seen running at once, over loops nested in loops and in background tasks.
class Concurrency {
 public:
  void Body() {
    const int now = running_.fetch_add(1) + 1;
    // A failed exchange reloads `most`, so the loop ends when this count is stored or another
    // thread has recorded one at least as high. A spurious failure just tries again.
    for (int most = most_.load(); now > most && !most_.compare_exchange_weak(most, now);) {
    }
    // Keeps bodies in flight long enough to overlap; if they ended at once, too many threads could
    // go unnoticed.
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    running_.fetch_sub(1);
  }
  void Loop(std::size_t count) {
    ParallelFor(count, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i != end; ++i) Body();
    });
  }
  // A loop whose bodies run loops, beside background tasks that run loops.
  void Everywhere() {
    // Three tasks of 40 bodies and six inner loops of 20 make 240 bodies, all competing for the
    // same threads.
    BackgroundTasks tasks;
    for (int k = 0; k < 3; ++k) tasks.Run([this] { Loop(40); });
    ParallelFor(6, [&](std::size_t begin, std::size_t end) {
      for (std::size_t i = begin; i != end; ++i) Loop(20);
    });
    tasks.Wait();
  }
  // Reading resets the maximum, so each check sees only the runs since the last one. Call it after
  // Everywhere has returned, when no body is running.
  int Most() { return most_.exchange(0); }

 private:
  std::atomic<int> running_{0};
  std::atomic<int> most_{0};
};

TEST(ThreadLimit, TheSmallestLimitAliveCapsEveryPassNestedOrNot) {
  ThreadsRequest request(nullptr);
  const int cores = ParallelThreads();
  if (cores < 4) GTEST_SKIP() << "a limit leaves cores spare only on four cores or more";
  Concurrency seen;
  {
    // The spare is chosen so that the cap comes out the same on any machine: with 8 cores, spare 6
    // leaves 2 threads and the inner spare 5 leaves 3.
    ThreadLimit outer(cores - 2);
    seen.Everywhere();
    EXPECT_LE(seen.Most(), 2);
    {
      ThreadLimit inner(cores - 3);  // looser: the outer one still holds
      seen.Everywhere();
      EXPECT_LE(seen.Most(), 2);
    }
    seen.Everywhere();
    EXPECT_LE(seen.Most(), 2);
  }
  {
    // The other way round: the outer cap is 3 and the inner one 2, so the bound loosens again when
    // the inner limit ends.
    ThreadLimit outer(cores - 3);
    {
      ThreadLimit inner(cores - 2);
      seen.Everywhere();
      EXPECT_LE(seen.Most(), 2);
    }
    seen.Everywhere();
    EXPECT_LE(seen.Most(), 3);
  }
}

// Waits up to a few seconds for `done`; false if it never came.
template <typename Done>
bool WaitFor(Done done) {
  // The condition is asked once more after the loop, so one that came true during the last sleep
  // still counts. It is called many times and must bear that.
  for (int k = 0; k < 10000 && !done(); ++k) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

TEST(ParallelFor, WorkReachesOtherThreadsWhileTheCallerGoesOn) {
  ThreadsRequest request(nullptr);
  if (ParallelThreads() < 2) GTEST_SKIP() << "one core";
  std::mutex lock;
  std::set<std::thread::id> threads;
  std::atomic<bool> gaveUp{false};  // once: the caller alone would wait on every range
  ParallelFor(64, [&](std::size_t, std::size_t) {
    {
      // Released before the wait below, whose condition takes the same lock; a std::mutex cannot
      // be taken twice by one thread.
      std::lock_guard<std::mutex> hold(lock);
      threads.insert(std::this_thread::get_id());
    }
    // Holds each range open until a second thread has shown up. After one timeout the later ranges
    // skip the wait, so a failure costs about one wait instead of one for each range.
    if (!gaveUp && !WaitFor([&] {
          std::lock_guard<std::mutex> hold(lock);
          return threads.size() >= 2;
        }))
      gaveUp = true;
  });
  EXPECT_GE(threads.size(), 2u);

  std::atomic<bool> started{false};
  BackgroundTasks tasks;
  // Nothing calls Wait until the flag has been seen, so only another thread can have started the
  // task.
  tasks.Run([&] { started = true; });
  EXPECT_TRUE(WaitFor([&] { return started.load(); })) << "the task waited for Wait";
  tasks.Wait();
}

TEST(ParallelFor, LoopsInLoopsAndInTasksEachCoverTheirRangeForEveryThreadCount) {
  struct Case {
    const char* threads;
    int spare;
  };
  // The huge spare exceeds any core count, so on four cores or more the cap becomes 1 with no
  // request set, a path apart from the shortcut for THEATER_THREADS=1.
  for (const Case& c : {Case{nullptr, 0}, Case{"1", 0}, Case{"2", 0}, Case{nullptr, 1 << 20}}) {
    SCOPED_TRACE(std::string("THEATER_THREADS=") + (c.threads ? c.threads : "") + " spare " + std::to_string(c.spare));
    ThreadsRequest request(c.threads);
    ThreadLimit limit(c.spare);
    constexpr std::size_t kOuter = 24, kInner = 300;
    // The lower 7200 slots belong to the nested loops, the upper 7200 to the background tasks. For
    // k = 2 the former start at 600 and the latter at 26 * 300 = 7800, so no slot is shared.
    std::vector<std::atomic<int>> seen(kOuter * kInner * 2);
    auto inner = [&](std::size_t base) {
      ParallelFor(kInner, [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i != end; ++i) seen[base + i].fetch_add(1);
      });
    };
    // Declared after `seen` and `inner`, which its tasks use by reference: its destructor waits
    // before either is gone.
    BackgroundTasks tasks;
    // `k` is copied because the loop moves on while the task may not have begun.
    for (std::size_t k = 0; k < kOuter; ++k) tasks.Run([&, k] { inner((kOuter + k) * kInner); });
    ParallelFor(kOuter, [&](std::size_t begin, std::size_t end) {
      for (std::size_t k = begin; k != end; ++k) {
        BackgroundTasks nested;  // waits inside a loop's body
        nested.Run([&, k] { inner(k * kInner); });
        nested.Wait();
      }
    });
    tasks.Wait();
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i].load(), 1) << "index " << i;
  }
}

TEST(ParallelFor, OneThreadRunsNestedLoopsInOrderAndTasksOnlyInWait) {
  ThreadsRequest request("1");
  // Over oneTBB, Run hands tasks to the group without asking for the request, so this cap is what
  // keeps them off other threads.
  ThreadLimit limit;
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::size_t> order;
  ParallelFor(10, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i != end; ++i)
      ParallelFor(10, [&](std::size_t innerBegin, std::size_t innerEnd) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        // Pushed without a lock, as one thread does it all. Outer 3 and inner 7 give 37, so
        // running in order yields 0 to 99.
        for (std::size_t j = innerBegin; j != innerEnd; ++j) order.push_back(i * 10 + j);
      });
  });
  std::vector<std::size_t> inOrder(100);
  for (std::size_t i = 0; i < inOrder.size(); ++i) inOrder[i] = i;
  EXPECT_EQ(order, inOrder);

  int ran = 0;
  BackgroundTasks tasks;
  for (int k = 0; k < 3; ++k) tasks.Run([&] {
    EXPECT_EQ(std::this_thread::get_id(), caller);
    ++ran;
  });
  // Gives a task that wrongly starts early the time to show itself.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ran, 0);
  tasks.Wait();
  EXPECT_EQ(ran, 3);
}

TEST(BackgroundTasks, EveryTaskHasRunByWaitAndTheEndWaitsForTheRest) {
  std::atomic<int> done{0};
  {
    BackgroundTasks tasks;
    for (int k = 0; k < 4; ++k) tasks.Run([&] {
      ParallelFor(1000, 8, [](std::size_t, std::size_t) {});
      done.fetch_add(1);
    });
    tasks.Wait();
    EXPECT_EQ(done.load(), 4);
    // Started after a Wait, which shows the group can be used again. No second Wait follows, so
    // only the destructor can bring the count to 5.
    tasks.Run([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done.fetch_add(1);
    });
  }
  EXPECT_EQ(done.load(), 5);
}

}  // namespace
}  // namespace platform
