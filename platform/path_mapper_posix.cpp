#include "platform/path_mapper.h"

#include "platform/text_util.h"
#include "platform/wine_registry.h"

namespace platform {

PathMapper PathMapper::ForThisSystem() { return PathMapper(WinePrefix()); }

std::string PathMapper::Native(std::string_view path) const {
  std::string native(path);
  for (char& c : native)
    if (c == '\\') c = '/';
  bool hasDrive = native.size() >= 2 && native[1] == ':' &&
                  ((native[0] >= 'A' && native[0] <= 'Z') || (native[0] >= 'a' && native[0] <= 'z'));
  if (!hasDrive) return native;
  std::string mapped(winePrefix_);
  mapped += "/dosdevices/";
  mapped.push_back(AsciiLower(native.substr(0, 1))[0]);
  mapped.push_back(':');
  std::string rest = native.substr(2);
  if (!rest.empty() && rest.front() != '/') mapped.push_back('/');
  mapped += rest;
  return mapped;
}

}  // namespace platform
