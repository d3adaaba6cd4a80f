/*
 * Finds the installation directory for the chosen edition. GetInstallPath picks the value path,
 * RWDReg splits it and reads the value into registry_value, and the mapped result goes to
 * install_path. The edition must already be set, and registry_value is the channel between the two
 * functions.
 */
#include "listupdate/install_path.h"

#include "platform/registry.h"
#include "platform/text_util.h"

namespace listupdate {

std::optional<ValuePath> SplitValuePath(std::string_view fullPath) {
  size_t first = fullPath.find('\\');
  if (first == std::string_view::npos) return std::nullopt;
  size_t last = fullPath.rfind('\\');
  ValuePath parts;
  parts.root = fullPath.substr(0, first);
  // With a single backslash, as in "HKLM\baseDir", first equals last and the length would wrap
  // round to npos, making "baseDir" the key; the test gives an empty key instead.
  parts.key = last > first ? fullPath.substr(first + 1, last - first - 1) : std::string_view();
  parts.name = fullPath.substr(last + 1);
  return parts;
}

static bool IsLocalMachine(std::string_view root) {
  return platform::EqualsIgnoreCase(root, "HKEY_LOCAL_MACHINE") || platform::EqualsIgnoreCase(root, "HKLM");
}

void RWDReg(UpdaterState& state, platform::Registry& registry, platform::Messages& messages,
            std::string_view RegistryKey, std::string_view /*RegistryInformation*/,
            std::int16_t ReadWriteDelete) {
  if (ReadWriteDelete != 1) return;
  std::optional<ValuePath> parts = SplitValuePath(RegistryKey);
  if (!parts || !IsLocalMachine(parts->root)) {
    messages.Show(kInvalidKeyTitle, platform::FormatText(kInvalidKey, {RegistryKey}), platform::MessageIcon::Error);
    return;
  }
  // A missing value becomes empty, so callers cannot tell it from one that is present but empty.
  state.registry_value = registry.ReadString(parts->key, parts->name).value_or(std::string());
}

bool GetInstallPath(UpdaterState& state, platform::Registry& registry,
                     platform::Messages& messages, const platform::PathMapper& toNative,
                     std::vector<platform::PathNote>* notes) {
  // RWDReg leaves registry_value alone when it rejects a key, so an old value would otherwise pass
  // for a found path.
  state.registry_value.clear();
  bool ts = state.edition == kEditionTs;
  if (!ts && state.edition != kEditionV4) {  // ParseCommandLine lets no other edition through
    messages.Show(kErrorTitle, kNoEdition, platform::MessageIcon::Error);
    return false;
  }
  RWDReg(state, registry, messages, ts ? kTsValuePath : kV4ValuePath, "", 1);
  if (state.registry_value.empty()) {
    std::string text(ts ? kTsMissing : kV4Missing);
    std::optional<ValuePath> parts = SplitValuePath(ts ? kTsValuePath : kV4ValuePath);
    // The second line, naming the source, is added just when the registry can name one.
    if (std::string source = registry.Source(); !source.empty() && parts)
      text += "\n" + platform::FormatText(platform::kRegistryValueMissing, {source, parts->name, parts->key});
    messages.Show(kErrorTitle, text, platform::MessageIcon::Error);
    return false;
  }
  state.install_path = toNative.Native(state.registry_value, notes);
  return true;
}

}  // namespace listupdate
