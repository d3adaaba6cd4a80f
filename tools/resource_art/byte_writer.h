#pragma once
// Little-endian bytes appended to a buffer, as both resource formats store them.

#include <cstdint>
#include <string_view>
#include <vector>

namespace resource_art {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void Put32(Bytes& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

/// A four-character code such as "RIFF".
inline void PutCode(Bytes& out, std::string_view code) { out.insert(out.end(), code.begin(), code.end()); }

/// Writes `value` over the 32-bit field at `at`.
inline void Patch32(Bytes& out, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace resource_art
