#pragma once
// Trying something that may end the process outright (a library that aborts when it cannot
// start) in a forked child, so that the program itself only learns whether it worked.

#include <chrono>

namespace platform {

/// Runs `body` in a forked child whose stdout and stderr go to /dev/null and which leaves
/// no core file; the child ends with body's return value. True when the child exited with
/// 0 within `limit`; a child still running then is killed. Call while the process has one
/// thread only: a child forked from several holds whatever locks the others held.
bool SucceedsInChild(int (*body)(void* context), void* context, std::chrono::milliseconds limit);

}  // namespace platform
