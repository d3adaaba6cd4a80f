#pragma once
// What the elevation importers need from the running job, and how an import ends.

#include <atomic>

#include "platform/messages.h"
#include "platform/progress.h"

namespace elevtool {

/// How an import ended; the job acts on it.
enum class ImportResult {
  Built,    ///< the coverage and the grid are ready
  Refused,  ///< a message was shown: set stopRequested and post CmdFinish
  Stopped,  ///< stopRequested was seen (or the file vanished): send CmdFinish
};

/// The job's services an import uses: message boxes, the progress dialog's stage, bar and
/// counter, and the job's stop flag.
struct ImportServices {
  platform::Messages& messages;
  platform::Progress& progress;
  const std::atomic<bool>& stopRequested;
};

}  // namespace elevtool
