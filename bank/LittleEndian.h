#pragma once
// Little-endian field access for the bank's record views (account fields, bankbook record).
#include <cstdint>

namespace LittleEndian {

inline std::uint16_t get16(const std::uint8_t *bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline void put16(std::uint8_t *bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

} // namespace LittleEndian
