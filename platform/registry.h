#pragma once
// The system registry as the programs use it: string values under the local-machine hive.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

/// The line every program adds when a value it needs is missing from a registry file:
/// "%s" the file read (Registry::Source), the value's name, its key.
inline constexpr std::string_view kRegistryValueMissing = "Read %s: no value %s under key %s.";

/// Reads string values under the local-machine hive. Never creates or changes a key.
class Registry {
 public:
  virtual ~Registry() = default;
  /// The value `name` of `key` (e.g. "Software\\Maker\\Product\\4.0"), or nothing when the
  /// hive, the key or the value is absent or not a string.
  virtual std::optional<std::string> ReadString(std::string_view key, std::string_view name) = 0;
  /// The file the values are read from, for a message that names it; empty when there is
  /// no such file (the system's own registry, a test's table).
  virtual std::string Source() const { return {}; }
};

}  // namespace platform
