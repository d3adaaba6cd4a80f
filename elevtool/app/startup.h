#pragma once
// meshmend's start-up, the same for every front end: the command line (in the form its
// first argument chooses) into the run settings, the main window, the theater, then the
// front end's loop until the run ends, and the exit code of that form.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "elevtool/run_outcome.h"
#include "elevtool/run_settings.h"
#include "elevtool/theater_discovery.h"
#include "platform/messages.h"
#include "platform/path_mapper.h"
#include "platform/registry.h"

namespace meshmend {

/// meshmend's two grammars.
enum class CommandForm {
  Simulator,   ///< the simulator's one line: "~Elev=2 ~FILE", "@NAME @DIR", "$TW"
  Subcommand,  ///< "elev --level 2 FILE" and the other subcommand words, one word an argument
};

/// meshmend's arguments (argv[1..]), taken before Qt removes the options it knows.
struct CommandLine {
  std::vector<std::string> args;
  /// The subcommand form when the first argument is one of its words.
  CommandForm Form() const;
  /// The simulator's form: the arguments joined into its one line.
  std::string Line() const;
};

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
  /// The process exit code once Run has returned: in the simulator's form 1 after any
  /// run, in the subcommand form that of how the run ended (SubcommandExitCode).
  virtual int ExitCode(CommandForm form) const;
  /// How the run ended, once Run has returned.
  const elevtool::RunOutcome& Outcome() const { return outcome_; }

 protected:
  /// How Run's run ended (the engine's outcome).
  void NoteOutcome(const elevtool::RunOutcome& outcome) { outcome_ = outcome; }

 private:
  elevtool::RunOutcome outcome_;
};

/// Where discovery looks.
struct StartupEnvironment {
  platform::Registry& registry;
  platform::PathMapper paths;
  std::string currentDirectory;  ///< native
};

/// The start timer: the first job begins this long after the window is up.
inline constexpr std::chrono::milliseconds kStartTimerDelay{1000};

/// Exit code once the loop has ended, whatever the run's outcome (the simulator's form).
inline constexpr int kExitAfterRun = 1;
/// Exit code when the main window cannot be created (the simulator's form).
inline constexpr int kExitNoWindow = 0;

// Exit codes of the subcommand form (a bad line is elevtool::kExitRefusedCommandLine; a
// console run a signal stopped ends with 128 + the signal).
inline constexpr int kExitFinished = 0;
/// A run that failed or was refused, and a main window that cannot be created.
inline constexpr int kExitFailed = 1;
/// Abort in the window (Ctrl-C's code).
inline constexpr int kExitInterrupted = 130;

/// The subcommand form's exit code of a run that ended as `outcome` says.
int SubcommandExitCode(const elevtool::RunOutcome& outcome);

/// Runs the program on the simulator's command line `line`; returns the exit code.
int RunMeshmend(std::string_view line, FrontEnd& frontEnd, const StartupEnvironment& environment);

/// Runs the program in the form the first argument chooses; returns the exit code.
int RunMeshmend(const CommandLine& command, FrontEnd& frontEnd, const StartupEnvironment& environment);

/// The process's current directory (empty when it cannot be told).
std::string CurrentDirectory();

}  // namespace meshmend
