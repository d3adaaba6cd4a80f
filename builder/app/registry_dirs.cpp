/*
 * Looks up the theater directory in the registry and returns it with printable notes, which a
 * second call writes to a stream.
 */
#include "builder/app/registry_dirs.h"

#include "builder/app/app_texts.h"
#include "platform/registry.h"
#include "platform/text_util.h"

namespace lodforge {

RegistryDirs ReadRegistryDirs(platform::Registry& registry, const platform::PathMapper& toNative) {
  RegistryDirs dirs;
  std::optional<std::string> value = registry.ReadString(kRegistryKey, kRegistryTheaterDir);
  // An empty value counts as missing. The note is added only when the registry names its source;
  // otherwise both the directory and the notes stay empty.
  if (!value || value->empty()) {
    if (std::string source = registry.Source(); !source.empty())
      dirs.notes.push_back({std::string(), platform::FormatText(platform::kRegistryValueMissing,
                                                                {source, kRegistryTheaterDir, kRegistryKey})});
    return dirs;
  }
  dirs.theaterDir = toNative.Native(*value, &dirs.notes);
  return dirs;
}

void SayRegistryNotes(const RegistryDirs& dirs, std::FILE* out) {
  for (const platform::PathNote& note : dirs.notes) std::fprintf(out, "%s\n", note.text.c_str());
  std::fflush(out);
}

}  // namespace lodforge
