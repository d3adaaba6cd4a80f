#pragma once
// The local-machine hive of a Wine prefix, read from its system.reg text file (the
// Windows paths found there are mapped by path_mapper.h).

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry.h"

namespace platform {

/// $WINEPREFIX, or ~/.wine when it is not set.
std::string WinePrefix();

/// Reads string values from <prefix>/system.reg. The file is read on each query, so a
/// test or the user may change it between runs; a missing file reads as an empty hive.
class WineRegistry final : public Registry {
 public:
  explicit WineRegistry(std::string prefix = WinePrefix());
  std::optional<std::string> ReadString(std::string_view key, std::string_view name) override;
  /// <prefix>/system.reg, read or not.
  std::string Source() const override;

 private:
  std::string prefix_;
};

/// Looks `key`\`name` up in the text of a system.reg file. Keys and names are compared
/// without regard to case; a key under "Software\" also matches its 32-bit view under
/// "Software\Wow6432Node\", as a 32-bit program would see it on a 64-bit prefix.
std::optional<std::string> FindRegistryString(std::string_view regText, std::string_view key,
                                              std::string_view name);

}  // namespace platform
