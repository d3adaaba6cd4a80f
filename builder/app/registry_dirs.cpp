#include "builder/app/registry_dirs.h"

#include "builder/app/app_texts.h"

namespace lodforge {

std::string ReadRegistryDirs(platform::Registry& registry, const PathMapper& toNative) {
  std::optional<std::string> value = registry.ReadString(kRegistryKey, kRegistryTheaterDir);
  if (!value || value->empty()) return {};
  return toNative ? toNative(*value) : *value;
}

}  // namespace lodforge
