#pragma once
// Which theater a run works on and where its terrain files lie: from the "@" form, or
// from the simulator's registry values and the theater's definition (.tdf) file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "elevtool/run_settings.h"
#include "elevtool/theater_geometry.h"
#include "platform/path_mapper.h"
#include "platform/registry.h"

namespace elevtool {

/// Registry base keys (under the local-machine hive) of the two editions.
inline constexpr std::string_view kBaseKey = "Software\\Brightvale\\Vantor";
inline constexpr std::string_view kLaterEditionBaseKey = "Software\\Tallowmere\\Corvanta";

/// What discovery needs from the outside world.
struct DiscoveryEnvironment {
  platform::Registry& registry;
  platform::PathMapper paths;  ///< for the registry's, the .tdf file's and the line's paths
  std::string currentDirectory;  ///< native; where a bare userFile is taken to lie
};

/// A registry value discovery looked for and did not find, in a registry read from a file.
struct MissingRegistryValue {
  std::string source;  ///< the file read (a prefix's system.reg)
  std::string key;
  std::string name;
};

/// What discovery finds (besides the settings it completes).
struct DiscoveredTheater {
  std::string theaterDir;  ///< native path of the directory holding terrain/; also the window title
  bool addonTheater = false;  ///< the name begins with "Operation"
  bool koreaTheater = false;  ///< no level-2 offset file and the name begins with "Korea"
  TheaterGeometry geometry;   ///< level-2 sizes, copied into the current level's
  /// The mapper's words on names found in two case variants, in the order met, each once.
  std::vector<platform::PathNote> caseNotes;
  /// The base directory's value, when it is missing or empty and the registry is a file.
  std::optional<MissingRegistryValue> missingValue;
};

/// Discovers the theater. Completes `settings`: theaterName from the registry (unless the
/// "@" form or the later edition), and userFile, mapFile made ready to open (a userFile
/// without any directory separator is taken to lie in the current directory).
/// Never fails and shows nothing: missing values leave texts empty and the first job
/// reports the files it cannot open. The registry is only read; no key is created.
DiscoveredTheater DiscoverTheater(RunSettings& settings, const DiscoveryEnvironment& environment);

/// What a front end says of what discovery found, in order: each case note, then the
/// missing base directory's line ("Read %s: no value %s under key %s.", about the theater
/// directory made without it).
std::vector<platform::PathNote> DiscoveryNotes(const DiscoveredTheater& found);

}  // namespace elevtool
