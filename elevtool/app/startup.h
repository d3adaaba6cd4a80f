#pragma once
// meshmend's start-up, the same for every front end: the command line into the run
// settings, the main window, the theater, then the front end's loop until the run ends.

#include <chrono>
#include <string>
#include <string_view>

#include "elevtool/run_settings.h"
#include "elevtool/theater_discovery.h"
#include "platform/messages.h"
#include "platform/path_mapper.h"
#include "platform/registry.h"

namespace meshmend {

/// What a front end provides to start-up.
class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  /// Boxes shown before any window exists (they have no owner).
  virtual platform::Messages& Messages() = 0;
  /// Creates the main window; false when it cannot be had.
  virtual bool CreateMainWindow() = 0;
  /// The main window's title: the theater directory once it is known.
  virtual void SetTitle(std::string_view title) = 0;
  /// Shows the progress dialog, starts the start timer and runs the window's loop until
  /// the run has finished, failed or been aborted.
  virtual void Run(elevtool::RunSettings& settings, elevtool::DiscoveredTheater& theater) = 0;
  /// The process exit code once Run has returned.
  virtual int ExitCode() const;
};

/// Where discovery looks.
struct StartupEnvironment {
  platform::Registry& registry;
  platform::PathMapper paths;
  std::string currentDirectory;  ///< native
};

/// The start timer: the first job begins this long after the window is up.
inline constexpr std::chrono::milliseconds kStartTimerDelay{1000};

/// Exit code once the loop has ended, whatever the run's outcome.
inline constexpr int kExitAfterRun = 1;
/// Exit code when the main window cannot be created.
inline constexpr int kExitNoWindow = 0;

/// Runs the program on the command line `line`; returns the process exit code.
int RunMeshmend(std::string_view line, FrontEnd& frontEnd, const StartupEnvironment& environment);

/// The process's current directory (empty when it cannot be told).
std::string CurrentDirectory();

}  // namespace meshmend
