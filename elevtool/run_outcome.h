#pragma once
// How a run ended, noted by the engine as the run goes: finished, failed (or refused
// before any job), or stopped by Abort or Ctrl-C. The front ends turn it into the exit code
// of the subcommand form and the console's last line; which files were written is
// RunOutputs' to tell.

#include <atomic>

namespace elevtool {

enum class RunEnd {
  Finished,     ///< every job of the run did its part
  Failed,       ///< a box ended a job or refused the run
  Interrupted,  ///< Abort in the window, or Ctrl-C / SIGTERM on the console
};

struct RunOutcome {
  RunEnd end = RunEnd::Finished;
  int failedLevel = -1;  ///< the level of the first failure; -1 without one
};

/// The engine's note of the outcome; any thread may add to it.
class RunOutcomeRecord {
 public:
  /// A job at `level` failed (the first failure's level is kept).
  void Fail(int level) {
    int none = -1;
    failedLevel_.compare_exchange_strong(none, level);
  }
  /// The run was asked to stop.
  void Interrupt() { interrupted_ = true; }
  /// A stop outweighs a failure: the user asked for it.
  RunOutcome Outcome() const {
    const int level = failedLevel_.load();
    const RunEnd end = interrupted_ ? RunEnd::Interrupted : level >= 0 ? RunEnd::Failed : RunEnd::Finished;
    return {end, level};
  }

 private:
  std::atomic<bool> interrupted_{false};
  std::atomic<int> failedLevel_{-1};
};

}  // namespace elevtool
