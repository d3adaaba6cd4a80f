#pragma once
// The simulator's world as this system holds it: the registry its installer wrote and the
// mapper that makes the paths found there into ones this system opens. On Linux that is
// the Wine prefix ($WINEPREFIX, else ~/.wine) with its system.reg; on Windows the system's
// own registry, whose paths open as they are.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/path_mapper.h"
#include "platform/registry.h"

namespace platform {

/// What every program reads the simulator's installation from.
struct SimulatorSystem {
  std::unique_ptr<Registry> registry;
  PathMapper paths;
};

/// The registry and path mapper of this system's simulator.
SimulatorSystem OpenSimulatorSystem();

#ifdef _WIN32
/// The local-machine hive of the Windows registry. A value is looked for in the 32-bit
/// view first, where the simulator's 32-bit installer wrote it ("Software\Wow6432Node\"
/// on a 64-bit system), then in the 64-bit view. REG_SZ and REG_EXPAND_SZ values are
/// strings (the latter with its variables expanded), given as UTF-8; other types read as
/// absent.
class SystemRegistry final : public Registry {
 public:
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) override;
};
#endif

}  // namespace platform
