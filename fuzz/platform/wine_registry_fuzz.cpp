// Feeds arbitrary text to the system.reg reader, as a user's Wine prefix may hold it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/wine_registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)platform::FindRegistryString(text, "Software\\Brightvale\\Vantor\\4.0", "theaterDir");
  (void)platform::FindRegistryString(text, "Software\\Tallowmere\\Corvanta", "baseDir");
  return 0;
}
