#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/LittleEndian.h"

// Field access inside the host's fixed-size records: the common
// little-endian helpers, with std::string for the text fields.
namespace RecordBytes {

inline std::uint16_t get16(const std::uint8_t *bytes) {
  return LittleEndian::loadUInt16(bytes);
}
inline void put16(std::uint8_t *bytes, std::uint16_t value) {
  LittleEndian::storeUInt16(bytes, value);
}
inline std::uint32_t get32(const std::uint8_t *bytes) {
  return LittleEndian::loadUInt32(bytes);
}
inline void put32(std::uint8_t *bytes, std::uint32_t value) {
  LittleEndian::storeUInt32(bytes, value);
}

// The text up to the first NUL, or the whole field when it has none.
inline std::string getText(const std::uint8_t *bytes, size_t width) {
  return std::string(reinterpret_cast<const char *>(bytes), LittleEndian::textLength(bytes, width));
}

// Stores at most width - 1 characters and clears the rest of the field, so
// no stale bytes of a longer old text stay behind.
inline void putText(std::uint8_t *bytes, size_t width, const std::string &text) {
  LittleEndian::storeText(bytes, width, text.c_str());
}

} // namespace RecordBytes
