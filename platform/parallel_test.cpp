#include "platform/parallel.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace platform {
namespace {

// THEATER_THREADS for one scope.
class ThreadsRequest {
 public:
  explicit ThreadsRequest(const char* value) {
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
  for (const Case& c : {Case{nullptr, 100000, 1}, Case{nullptr, 100000, 64}, Case{nullptr, 7, 16}, Case{"3", 4097, 8},
                        Case{"1", 100000, 1}, Case{nullptr, 1, 1}, Case{nullptr, 0, 8}}) {
    SCOPED_TRACE(std::string("THEATER_THREADS=") + (c.threads ? c.threads : "") + " count " + std::to_string(c.count));
    ThreadsRequest request(c.threads);
    ThreadLimit limit;
    std::vector<std::atomic<int>> seen(c.count);
    ParallelFor(c.count, c.grain, [&](std::size_t begin, std::size_t end) {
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
  for (const auto& [begin, end] : RangesOf(100000, 500)) EXPECT_GE(end - begin, 250u) << begin;
}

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
    ThreadLimit limit(1);
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism),
              static_cast<std::size_t>(cores >= 4 ? cores - 1 : cores));
  }
  EXPECT_EQ(ParallelThreads(), cores);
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
    tasks.Run([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      done.fetch_add(1);
    });
  }
  EXPECT_EQ(done.load(), 5);
}

}  // namespace
}  // namespace platform
