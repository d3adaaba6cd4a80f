#include "builder/app/registry_dirs.h"

#include "builder/app/app_texts.h"

namespace lodforge {

std::string ReadRegistryDirs(platform::Registry& registry, const platform::PathMapper& toNative) {
  std::optional<std::string> value = registry.ReadString(kRegistryKey, kRegistryTheaterDir);
  if (!value || value->empty()) return {};
  return toNative.Native(*value);
}

}  // namespace lodforge
