// What a File does alike on every system, over the calls each system's file gives
// (file_posix.cpp, file_win32.cpp).
#include "platform/file.h"

namespace platform {

bool File::ReadToEnd(std::vector<std::uint8_t>& bytes) const {
  std::uint8_t chunk[64 * 1024];
  for (;;) {
    const std::optional<std::size_t> n = ReadSome(chunk, sizeof chunk);
    if (!n) return false;
    if (*n == 0) return true;
    bytes.insert(bytes.end(), chunk, chunk + *n);
  }
}

}  // namespace platform
