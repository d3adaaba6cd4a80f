/*
 * Runs the thread-count reader against a table of values, changing the variable in this process
 * before each call.
 */
#include "platform/thread_request.h"

#include <gtest/gtest.h>

#include <cstdlib>

#ifdef _WIN32
// Windows has no setenv: _putenv_s sets a variable, and removes it when given "".
static int setenv(const char* name, const char* value, int) { return ::_putenv_s(name, value); }
static int unsetenv(const char* name) { return ::_putenv_s(name, ""); }
#endif

namespace platform {

// 4096 and 4097 stand on either side of the limit; " 4" fails because from_chars skips no blanks,
// and 99999999999 because it overflows int.
TEST(RequestedThreads, ReadsAPositiveThreadCountAndIgnoresTheRest) {
  struct Case {
    const char* value;  // nullptr: unset
    std::optional<int> threads;
  };
  for (const Case& c : {Case{nullptr, std::nullopt}, Case{"", std::nullopt}, Case{"1", 1}, Case{"12", 12},
                        Case{"0", std::nullopt}, Case{"-3", std::nullopt}, Case{"4x", std::nullopt},
                        Case{" 4", std::nullopt}, Case{"4096", 4096}, Case{"4097", std::nullopt},
                        Case{"99999999999", std::nullopt}}) {
    // A null row must remove the variable, or the previous row's value would still be read.
    if (c.value) ::setenv("THEATER_THREADS", c.value, 1);
    else ::unsetenv("THEATER_THREADS");
    EXPECT_EQ(RequestedThreads(), c.threads) << (c.value ? c.value : "(unset)");
  }
}

}  // namespace platform
