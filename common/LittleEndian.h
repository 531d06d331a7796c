#pragma once

#include <cstdint>
#include <cstring>
#include <string>

// Little-endian field access inside record bytes: every stored record of the
// system goes through these, never through packed structures.
namespace LittleEndian {

inline std::uint16_t loadUInt16(const std::uint8_t *bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}
inline std::int16_t loadInt16(const std::uint8_t *bytes) {
  return static_cast<std::int16_t>(loadUInt16(bytes));
}
inline std::uint32_t loadUInt32(const std::uint8_t *bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}
inline std::int32_t loadInt32(const std::uint8_t *bytes) {
  return static_cast<std::int32_t>(loadUInt32(bytes));
}

inline void storeUInt16(std::uint8_t *bytes, std::uint16_t value) {
  bytes[0] = static_cast<std::uint8_t>(value);
  bytes[1] = static_cast<std::uint8_t>(value >> 8);
}
inline void storeInt16(std::uint8_t *bytes, std::int16_t value) {
  storeUInt16(bytes, static_cast<std::uint16_t>(value));
}
inline void storeUInt32(std::uint8_t *bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void storeInt32(std::uint8_t *bytes, std::int32_t value) {
  storeUInt32(bytes, static_cast<std::uint32_t>(value));
}

// A zero-terminated text field of width bytes: the text read stops at the
// first zero or at the end of the field; a stored text is cut to width - 1
// characters and the rest of the field filled with zeros.
inline std::size_t textLength(const std::uint8_t *field, std::size_t width) {
  std::size_t length = 0;
  while (length < width && field[length] != 0)
    ++length;
  return length;
}
inline std::string loadText(const std::uint8_t *field, std::size_t width) {
  return std::string(reinterpret_cast<const char *>(field), textLength(field, width));
}
inline void storeText(std::uint8_t *field, std::size_t width, const char *text) {
  std::size_t length = text != nullptr ? std::strlen(text) : 0;
  if (length > width - 1)
    length = width - 1;
  std::memset(field, 0, width);
  if (length > 0)
    std::memcpy(field, text, length);
}

} // namespace LittleEndian
