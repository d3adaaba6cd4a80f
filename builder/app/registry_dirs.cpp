#include "builder/app/registry_dirs.h"

#include "builder/app/app_texts.h"
#include "platform/registry.h"
#include "platform/text_util.h"

namespace lodforge {

std::string ReadRegistryDirs(platform::Registry& registry, const platform::PathMapper& toNative,
                             std::vector<std::string>* lines) {
  std::optional<std::string> value = registry.ReadString(kRegistryKey, kRegistryTheaterDir);
  if (!value || value->empty()) {
    if (std::string source = registry.Source(); lines != nullptr && !source.empty())
      lines->push_back(
          platform::FormatText(platform::kRegistryValueMissing, {source, kRegistryTheaterDir, kRegistryKey}));
    return {};
  }
  std::string note;
  std::string dir = toNative.Native(*value, &note);
  if (lines != nullptr && !note.empty()) lines->push_back(std::move(note));
  return dir;
}

}  // namespace lodforge
