#pragma once
// What the elevation importers need from the running job, and how an import ends.

#include "platform/messages.h"
#include "platform/progress.h"

namespace elevtool {

/// How an import ended; the job acts on it.
enum class ImportResult {
  Built,    ///< the coverage and the grid are ready
  Refused,  ///< a message was shown: set the stop flag and post CmdFinish
  Stopped,  ///< the progress was cancelled (or the file vanished): send CmdFinish
};

/// The job's services an import uses: message boxes, and the progress dialog's stage, bar
/// and counter, whose CancelRequested() is the job's stop request.
struct ImportServices {
  platform::Messages& messages;
  platform::Progress& progress;
};

}  // namespace elevtool
