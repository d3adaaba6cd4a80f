#include "platform/reserved_memory.h"

#include <windows.h>

#include <utility>

#include "platform/system_error_win32.h"

namespace platform {

bool ReservedMemory::Reserve(std::size_t bytes) {
  Release();
  // Committed pages come zeroed and get memory only when first touched; large pages need a
  // privilege few accounts hold, so none are asked for.
  void* memory = ::VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (memory == nullptr) return FailWithLastError();
  data_ = static_cast<std::uint8_t*>(memory);
  size_ = bytes;
  return true;
}

void ReservedMemory::Release() {
  if (data_ != nullptr) ::VirtualFree(data_, 0, MEM_RELEASE);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
