#pragma once
// THEATER_THREADS=N asks every parallel pass of a run for at most N threads (1 = the
// calling thread alone); unset, empty or anything but a number from 1 to 4096 leaves the
// choice open.

#include <optional>

namespace platform {

/// Past a few thousand a request is taken as a typo rather than as a pool size.
inline constexpr int kMostRequestedThreads = 4096;

/// The thread count THEATER_THREADS asks for, if it names a number from 1 to
/// kMostRequestedThreads.
std::optional<int> RequestedThreads();

}  // namespace platform
