#pragma once
// THEATER_THREADS=N asks every parallel pass of a run for at most N threads (1 = the
// calling thread alone); unset, empty or not a positive number leaves the choice open.

#include <optional>

namespace platform {

/// The thread count THEATER_THREADS asks for, if it names a positive number.
std::optional<int> RequestedThreads();

}  // namespace platform
