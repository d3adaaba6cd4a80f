#pragma once
// The simulator's theater directory as recorded in the registry, and what the user is to
// read about it before choosing a folder.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/path_mapper.h"
#include "platform/registry.h"

namespace lodforge {

/// The registry's theater directory and the lines that go with it.
struct RegistryDirs {
  /// The value "theaterDir" mapped to a native path; empty when the key or the value is
  /// missing (or is itself empty).
  std::string theaterDir;
  /// The mapper's notes on names found in two case variants; or, when the value is
  /// missing from a registry file, "Read %s: no value %s under key %s.", about the empty
  /// directory that then stands in for it.
  std::vector<platform::PathNote> notes;
};

/// Reads "theaterDir" of the simulator's key under the local-machine hive, mapped by `toNative`.
RegistryDirs ReadRegistryDirs(platform::Registry& registry, const platform::PathMapper& toNative);

/// Prints each note's line to `out`, as the console and the desktop both say them.
void SayRegistryNotes(const RegistryDirs& dirs, std::FILE* out);

}  // namespace lodforge
