#include "builder/thread_limit.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>

#include <cstdlib>

namespace builder {

TEST(ThreadLimit, ReadsAPositiveThreadCountAndIgnoresTheRest) {
  struct Case {
    const char* value;  // nullptr: unset
    std::optional<int> threads;
  };
  for (const Case& c : {Case{nullptr, std::nullopt}, Case{"", std::nullopt}, Case{"1", 1}, Case{"12", 12},
                        Case{"0", std::nullopt}, Case{"-3", std::nullopt}, Case{"4x", std::nullopt},
                        Case{" 4", std::nullopt}, Case{"99999999999", std::nullopt}}) {
    if (c.value) ::setenv("THEATER_THREADS", c.value, 1);
    else ::unsetenv("THEATER_THREADS");
    EXPECT_EQ(RequestedThreads(), c.threads) << (c.value ? c.value : "(unset)");
  }
  ::setenv("THEATER_THREADS", "1", 1);
  {
    ThreadLimit limit;
    EXPECT_EQ(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 1u);
  }
  EXPECT_GT(tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism), 0u);
  ::unsetenv("THEATER_THREADS");
}

}  // namespace builder
