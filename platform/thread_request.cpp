/*
 * Reads the thread limit from the environment, accepting only text that is wholly a number in
 * range.
 */
#include "platform/thread_request.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace platform {

std::optional<int> RequestedThreads() {
  const char* text = std::getenv("THEATER_THREADS");
  if (text == nullptr || *text == '\0') return std::nullopt;
  int value = 0;
  const char* end = text + std::strlen(text);
  auto [at, error] = std::from_chars(text, end, value);
  // The `at != end` test rejects "4x", where from_chars stops after the 4.
  if (error != std::errc() || at != end || value < 1 || value > kMostRequestedThreads) return std::nullopt;
  return value;
}

}  // namespace platform
