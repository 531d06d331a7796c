#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Little-endian fields and zero-terminated texts inside the records the message base lends to
// the plug-ins.
namespace MessageBytes {

inline std::uint16_t get16(const std::uint8_t *bytes) {
  return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

inline void put16(std::uint8_t *bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint32_t get32(const std::uint8_t *bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

inline void put32(std::uint8_t *bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The text up to the first NUL, or the whole field when it has none.
inline std::string getText(const std::uint8_t *bytes, std::size_t width) {
  std::size_t length = 0;
  while (length < width && bytes[length] != 0)
    ++length;
  return std::string(reinterpret_cast<const char *>(bytes), length);
}

// Stores at most width - 1 bytes of the text and clears the rest of the field.
inline void putText(std::uint8_t *bytes, std::size_t width, const std::string &text) {
  std::memset(bytes, 0, width);
  std::memcpy(bytes, text.data(), text.size() < width ? text.size() : width - 1);
}

} // namespace MessageBytes
