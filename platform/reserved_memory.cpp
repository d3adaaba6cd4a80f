// What a ReservedMemory does alike on every system; taking and giving back the memory is
// each system's own (reserved_memory_posix.cpp, reserved_memory_win32.cpp).
#include "platform/reserved_memory.h"

#include <utility>

namespace platform {

ReservedMemory::ReservedMemory(ReservedMemory&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ReservedMemory& ReservedMemory::operator=(ReservedMemory&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace platform
