#pragma once
// One run of rosterfix: command line, installation directory, list edit, list clean.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "listupdate/install_path.h"
#include "listupdate/list_files.h"
#include "listupdate/updater_state.h"
#include "platform/messages.h"
#include "platform/registry.h"

namespace listupdate {

inline constexpr int kExitOk = 0;
/// Every critical box ends the run with this code.
inline constexpr int kExitFailed = 1;

/// The whole program, without a window of its own: only message boxes are shown, and
/// the lines `sayLine` prints.
class ListUpdateRun {
 public:
  ListUpdateRun(platform::Messages& messages, platform::Registry& registry, ListFiles& files,
        platform::PathMapper toNative, std::function<void(std::string_view)> sayLine = {})
      : messages_(messages), registry_(registry), files_(files), toNative_(std::move(toNative)),
        sayLine_(std::move(sayLine)) {}

  /// Runs ParseCommandLine, GetInstallPath, ProcessTheaterList and
  /// CleanTheaterList in that order, stopping at the first failure; the exit code. The
  /// mapper's notes on the installation's path are said before the list is touched, and
  /// a box about a file below a path one names gets that note as a line of its own.
  int Run(std::string commandLine);

  /// What the run found, for a look after it.
  const UpdaterState& State() const { return state_; }

 private:
  platform::Messages& messages_;
  platform::Registry& registry_;
  ListFiles& files_;
  platform::PathMapper toNative_;
  std::function<void(std::string_view)> sayLine_;
  UpdaterState state_;
};

}  // namespace listupdate
