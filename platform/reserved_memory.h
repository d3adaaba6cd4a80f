#pragma once
// Large zeroed working memory taken straight from the system: address space reserved
// without swap set aside for it, pages given only when first touched, on large pages where
// the system offers them. For whole levels of several hundred megabytes, whose pages a
// pass may leave untouched.

#include <cstddef>
#include <cstdint>

namespace platform {

class ReservedMemory {
 public:
  ReservedMemory() = default;
  ~ReservedMemory() { Release(); }
  ReservedMemory(ReservedMemory&& other) noexcept;
  ReservedMemory& operator=(ReservedMemory&& other) noexcept;
  ReservedMemory(const ReservedMemory&) = delete;
  ReservedMemory& operator=(const ReservedMemory&) = delete;

  /// Replaces what is held with `bytes` zeroed bytes (more than 0). False, and empty,
  /// when the system will not give the address space.
  bool Reserve(std::size_t bytes);
  /// Gives the memory back; safe when nothing is held.
  void Release();

  std::uint8_t* Data() const { return data_; }
  std::size_t Size() const { return size_; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform
