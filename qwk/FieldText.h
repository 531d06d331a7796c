#pragma once
// The zero-terminated text of a fixed-width field in a record (the whole field when it holds no
// zero byte).
#include "common/LittleEndian.h"
#include "common/String.h"

#include <cstdint>

inline String fieldText(const uint8_t *field, int width) {
  String text;
  std::size_t length = LittleEndian::textLength(field, static_cast<std::size_t>(width));
  text.reserve(static_cast<int>(length));
  for (std::size_t i = 0; i < length; ++i)
    text.append(static_cast<char>(field[i]));
  return text;
}
