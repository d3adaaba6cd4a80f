#pragma once
// The state one run of rosterfix carries from the command line to the list editing.

#include <string>

#include "listupdate/updater_texts.h"

namespace listupdate {

/// The run's data, its fields under the names the design documents give them.
struct UpdaterState {
  /// The command line without the program's own path.
  std::string command_line;
  /// "TS" or "V4" once the command line is parsed.
  std::string edition;
  /// "+" (add) or "-" (remove) once the command line is parsed.
  std::string action_sign;
  /// The list line to add or remove, without leading or trailing blanks.
  std::string theater_line;
  /// The simulator's installation directory, as a native path.
  std::string install_path;
  /// The result of the last registry read (a Windows path for the install directory).
  std::string registry_value;
  std::string version_text{kVersionText};
};

}  // namespace listupdate
