#pragma once
// The simulator's theater directory as recorded in the registry.

#include <string>

#include "platform/path_mapper.h"
#include "platform/registry.h"

namespace lodforge {

/// The value "theaterDir" of the simulator's key under the local-machine hive, mapped by
/// `toNative`; empty when the key or the value is missing (or is itself empty).
std::string ReadRegistryDirs(platform::Registry& registry, const platform::PathMapper& toNative);

}  // namespace lodforge
