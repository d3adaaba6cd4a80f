#pragma once
// The simulator's theater directory as recorded in the registry.

#include <functional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace lodforge {

/// Turns a path read from the registry into one this process can open (on Linux the
/// Windows path of a Wine prefix becomes a native path).
using PathMapper = std::function<std::string(std::string_view)>;

/// The value "theaterDir" of the simulator's key under the local-machine hive, mapped by
/// `toNative`; empty when the key or the value is missing (or is itself empty).
std::string ReadRegistryDirs(platform::Registry& registry, const PathMapper& toNative);

}  // namespace lodforge
