#pragma once
// The one line a console run that Ctrl-C or SIGTERM stopped ends with: what the run would
// have written, and which of those files it had saved before the stop.

#include <string>
#include <vector>

#include "elevtool/run_settings.h"
#include "elevtool/theater_discovery.h"

namespace meshmend {

/// What a run writes: the theater (its directory), or one file of the user's.
struct RunTarget {
  std::string path;
  bool singleFile = false;  ///< Replace (the user's level file) or a level-0 ElevSave
};

/// The target of the run `settings` describe, taken before the run starts.
RunTarget TargetOf(const elevtool::RunSettings& settings, const elevtool::DiscoveredTheater& theater);

/// The line (without its line end) for a run stopped after replacing `replaced`.
std::string CancelLine(const RunTarget& target, const std::vector<std::string>& replaced);

}  // namespace meshmend
