#pragma once
// The elevation tool's parallel loops are the platform's (platform/parallel.h); the names
// stay here for the level files' readers and writers that still use them.

#include "platform/parallel.h"

namespace elevtool {

using platform::ParallelFor;
using platform::ParallelThreads;

}  // namespace elevtool
