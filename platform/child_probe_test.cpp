#include "platform/child_probe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

using std::chrono::milliseconds;

int ReturnGiven(void* context) { return *static_cast<int*>(context); }
int Abort(void*) {
  std::fputs("this goes nowhere\n", stderr);
  std::abort();
}
int Hang(void*) {
  for (;;) ::pause();
}

TEST(ChildProbe, OnlyAChildThatExitsWithZeroSucceeds) {
  int zero = 0, three = 3;
  EXPECT_TRUE(SucceedsInChild(ReturnGiven, &zero, milliseconds(10'000)));
  EXPECT_FALSE(SucceedsInChild(ReturnGiven, &three, milliseconds(10'000)));
  // The parent lives on whatever ends the child.
  EXPECT_FALSE(SucceedsInChild(Abort, nullptr, milliseconds(10'000)));
}

TEST(ChildProbe, AChildThatHangsIsKilledAtTheLimit) {
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SucceedsInChild(Hang, nullptr, milliseconds(100)));
  // Not a timing check: only that the call came back instead of waiting for ever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

}  // namespace
}  // namespace platform
