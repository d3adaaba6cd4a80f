#include "platform/reserved_memory.h"

#include <sys/mman.h>

#include <utility>

namespace platform {

bool ReservedMemory::Reserve(std::size_t bytes) {
  Release();
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (memory == MAP_FAILED) return false;
  // Large pages cut the cost of first touching a level; a system without them says no.
  ::madvise(memory, bytes, MADV_HUGEPAGE);
  data_ = static_cast<std::uint8_t*>(memory);
  size_ = bytes;
  return true;
}

void ReservedMemory::Release() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace platform
