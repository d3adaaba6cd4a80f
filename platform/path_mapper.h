#pragma once
// Paths as the simulator's world writes them - in its registry values, its .tdf files and
// the command lines its installers hand over: Windows form, "C:\..." and backslashes -
// made into paths this system opens. Windows takes them as they are; on Linux the
// simulator runs under Wine, so a drive path leads into the prefix's dosdevices, and there
// each name is found as Wine finds it: without regard to case when the exact one is absent.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// A line a program says about a path it found: the mapper's word on two names that differ
/// only in case, or which registry file lacked the value a path was to be made from.
struct PathNote {
  std::string path;  ///< the native path the line is about (for a case note, up to the name taken)
  std::string text;  ///< the line itself
  bool operator==(const PathNote&) const = default;
};

/// Maps the simulator's paths to native ones. A copyable value: every program makes one at
/// start-up and hands it to the code that opens what the registry or a line names.
class PathMapper {
 public:
  /// The mapper of a Wine prefix: "C:\x\y" becomes "<winePrefix>/dosdevices/c:/x/y", every
  /// backslash a slash, and a path without a drive keeps its form otherwise. A Windows
  /// build maps every path to itself and never reads `winePrefix`.
  explicit PathMapper(std::string winePrefix) : winePrefix_(std::move(winePrefix)) {}
  /// `path` made ready to open. Below a drive each component whose exact name is absent
  /// takes the entry equal to it ignoring ASCII case (the first in byte order when several
  /// are); one that matches nothing leaves itself and the rest as written. The drive link
  /// itself is taken as Wine makes it. For each name found in two entries that differ only
  /// in case, `notes` (if given) gets "<path>: both <a> and <b> exist; using <a>" appended,
  /// about "<dir>/<a>", unless it holds that note already: one list can gather the notes of
  /// several paths, in order, each once.
  std::string Native(std::string_view path, std::vector<PathNote>* notes = nullptr) const;
  /// As Native, and a native absolute path (a directory or file the user typed for this
  /// system) is resolved the same way from the root.
  std::string NativeFromRoot(std::string_view path, std::vector<PathNote>* notes = nullptr) const;

 private:
  std::string winePrefix_;
};

/// `rest` ("x/y", slashes) resolved below the existing directory `base` as Native does,
/// appended to `base`. Exposed for the mapper's tests.
std::string ResolveIgnoringCase(std::string base, std::string_view rest, std::vector<PathNote>* notes);

}  // namespace platform
