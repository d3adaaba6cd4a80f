#pragma once
// The simulator's installation directory, read from a full registry value path.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "listupdate/updater_state.h"
#include "platform/messages.h"
#include "platform/path_mapper.h"
#include "platform/registry.h"

namespace listupdate {

/// A full value path cut into its parts: "HKLM\Software\Maker\baseDir" gives the root
/// "HKLM", the key "Software\Maker" and the value name "baseDir".
struct ValuePath {
  std::string root;
  std::string key;
  std::string name;
};

/// Nothing when the path has no backslash (a root alone names no value).
std::optional<ValuePath> SplitValuePath(std::string_view fullPath);

/// Registry access by full value path. ReadWriteDelete 1 reads the value into
/// registry_value; a missing key or value reads as empty. A root other than the local
/// machine's is an invalid key and shows its box. Every other number, 2 (write)
/// included, does nothing: the registry seam is read-only and nothing here writes.
void RWDReg(UpdaterState& state, platform::Registry& registry, platform::Messages& messages,
            std::string_view RegistryKey, std::string_view RegistryInformation,
            std::int16_t ReadWriteDelete);

/// Sets install_path (mapped by `toNative`) from the edition's registry value. False,
/// after the edition's critical box, when the value is missing or empty. `notes`, when
/// given, receives the mapper's words on names of the path found in two case variants.
bool GetInstallPath(UpdaterState& state, platform::Registry& registry,
                     platform::Messages& messages, const platform::PathMapper& toNative,
                     std::vector<platform::PathNote>* notes = nullptr);

}  // namespace listupdate
