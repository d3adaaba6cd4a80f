#pragma once
// The simulator's theater directory as recorded in the registry.

#include <string>
#include <vector>

#include "platform/path_mapper.h"
#include "platform/registry.h"

namespace lodforge {

/// The value "theaterDir" of the simulator's key under the local-machine hive, mapped by
/// `toNative`; empty when the key or the value is missing (or is itself empty). `lines`, when
/// given, receives what the console says of it: the mapper's note on two names that differ
/// only in case, or which registry file lacked the value.
std::string ReadRegistryDirs(platform::Registry& registry, const platform::PathMapper& toNative,
                             std::vector<std::string>* lines = nullptr);

}  // namespace lodforge
