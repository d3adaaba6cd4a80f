/*
 * Builds the registry and the path mapper from one Wine prefix, so they agree.
 */
#include "platform/system_registry.h"

#include "platform/wine_registry.h"

namespace platform {

SimulatorSystem OpenSimulatorSystem() {
  const std::string prefix = WinePrefix();
  return SimulatorSystem{std::make_unique<WineRegistry>(prefix), PathMapper(prefix)};
}

}  // namespace platform
