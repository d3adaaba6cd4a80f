#pragma once
// The one line a console run ends with when no signal stopped it: what was done, to which
// theater and in how long; or, after a failure or a refusal, the level it stopped at and
// what was kept. (A run Ctrl-C or SIGTERM stopped ends with its cancel line instead.)

#include <string>
#include <vector>

#include "elevtool/app/cancel_line.h"
#include "elevtool/run_outcome.h"
#include "elevtool/run_settings.h"

namespace meshmend {

/// What the line tells.
struct RunSummary {
  elevtool::RunSettings settings;  ///< as the run began (the jobs change them as they go)
  std::string theaterDir;
  RunTarget target;
  std::vector<std::string> replaced;  ///< the files the run replaced, in order
  elevtool::RunOutcome outcome;
  double seconds = 0;
};

/// The line, without its line end.
std::string SummaryLine(const RunSummary& summary);

}  // namespace meshmend
