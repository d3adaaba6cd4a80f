/*
 * Reads TBB's active parallelism limit while a ThreadLimit lives, with and without a request. Each
 * limit has its own block, since TBB applies the smallest cap alive and an earlier one could hide
 * a later.
 */
#include "builder/thread_limit.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <cstdlib>

namespace builder {

TEST(ThreadLimit, CapsTbbAtTheRequestOrLeavesCoresSpare) {
  ::setenv("THEATER_THREADS", "1", 1);
  {
    ThreadLimit limit;
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 1u);
  }
  ::setenv("THEATER_THREADS", "2", 1);
  {
    ThreadLimit limit(1);  // a request is taken as it is
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 2u);
  }
  ::unsetenv("THEATER_THREADS");
  const int cores = tbb::info::default_concurrency();
  {
    ThreadLimit limit(1);
    // With 8 cores 7 are expected, with 2 cores both.
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism),
              static_cast<std::size_t>(cores >= 4 ? cores - 1 : cores));
  }
}

}  // namespace builder
