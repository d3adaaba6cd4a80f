#pragma once
// Paths as the simulator's world writes them - in its registry values, its .tdf files and
// the command lines its installers hand over: Windows form, "C:\..." and backslashes -
// made into paths this system opens. Windows takes them as they are; on Linux the
// simulator runs under Wine, so a drive path leads into the prefix's dosdevices.

#include <string>
#include <string_view>

namespace platform {

/// Maps the simulator's paths to native ones. A copyable value: every program makes one at
/// start-up and hands it to the code that opens what the registry or a line names.
class PathMapper {
 public:
  /// The mapper of a Wine prefix: "C:\x\y" becomes "<winePrefix>/dosdevices/c:/x/y", every
  /// backslash a slash, and a path without a drive keeps its form otherwise. A Windows
  /// build maps every path to itself and never reads `winePrefix`.
  explicit PathMapper(std::string winePrefix) : winePrefix_(std::move(winePrefix)) {}
  /// The mapper of this system (on Linux the prefix $WINEPREFIX, default ~/.wine).
  static PathMapper ForThisSystem();
  /// `path` made ready to open.
  std::string Native(std::string_view path) const;

 private:
  std::string winePrefix_;
};

}  // namespace platform
