/*
 * Reads and writes integers and floats one byte at a time, so the result depends neither on the
 * host's byte order nor on the alignment of the address. The signed and float variants go through
 * the unsigned ones and keep the bit pattern. The caller must provide two or four accessible bytes
 * at the address, as no length is passed.
 */
#pragma once
// Little- and big-endian reads and writes of fixed-width values at a byte address.
// Every file format of the project goes through these; no struct is cast over a buffer.

#include <bit>
#include <cstdint>
#include <cstring>

namespace terrain {

// The bytes 34 12 give 0x1234.
inline std::uint16_t ReadU16LE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t ReadU32LE(const std::uint8_t* p) {
  // Each byte is widened before its shift, since a byte of 0x80 or more moved up by 24 would not
  // fit a signed int.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
// Reinterprets the 16 bits as two's complement: 0x8000 becomes -32768.
inline std::int16_t ReadI16LE(const std::uint8_t* p) { return static_cast<std::int16_t>(ReadU16LE(p)); }
inline std::int32_t ReadI32LE(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32LE(p)); }
// Copies the bits unchanged, where a plain cast would convert the integer's numeric value.
inline float ReadF32LE(const std::uint8_t* p) { return std::bit_cast<float>(ReadU32LE(p)); }

inline std::uint16_t ReadU16BE(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t ReadU32BE(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

inline void WriteU16LE(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void WriteU32LE(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void WriteI16LE(std::uint8_t* p, std::int16_t v) { WriteU16LE(p, static_cast<std::uint16_t>(v)); }
inline void WriteI32LE(std::uint8_t* p, std::int32_t v) { WriteU32LE(p, static_cast<std::uint32_t>(v)); }
inline void WriteF32LE(std::uint8_t* p, float v) { WriteU32LE(p, std::bit_cast<std::uint32_t>(v)); }

}  // namespace terrain
