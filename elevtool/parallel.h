#pragma once
// Data-parallel loops of the elevation tool on oneTBB. THEATER_THREADS=N limits the
// threads (1 runs every loop on the calling thread). Callers split work so that the
// result does not depend on how ranges are scheduled.

#include <cstddef>
#include <functional>

namespace elevtool {

/// Threads the loops may use: THEATER_THREADS when it holds a positive number, else all.
int ParallelThreads();

/// Calls body(begin, end) over disjoint ranges covering [0, count), possibly at once on
/// several threads; returns when all are done.
void ParallelFor(std::size_t count, const std::function<void(std::size_t, std::size_t)>& body);

}  // namespace elevtool
