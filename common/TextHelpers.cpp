/*
 * Edits and converts character buffers in place without allocating, so the caller's buffer must
 * hold the result. The trimming functions share isBlank, and the number conversions share one
 * 32-bit loop.
 */
#include "common/TextHelpers.h"

#include <cctype>
#include <cstring>

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\n' || c == '\t';
}

} // namespace

char *trimLeftText(char *text) {
  char *start = text;
  while (isBlank(*start)) {
    ++start;
  }
  if (start != text) {
    // The ranges overlap, hence memmove; the extra byte carries the terminator along.
    std::memmove(text, start, std::strlen(start) + 1);
  }
  return text;
}

char *trimRightText(char *text) {
  std::size_t length = std::strlen(text);
  while (length > 0 && isBlank(text[length - 1])) {
    --length;
  }
  text[length] = 0;
  return text;
}

char *trimText(char *text) {
  return trimLeftText(trimRightText(text));
}

char *stripNewline(char *text) {
  std::size_t length = std::strlen(text);
  if (length > 0 && text[length - 1] == '\n') {
    text[length - 1] = 0;
  }
  return text;
}

char *directoryText(char *text) {
  stripNewline(text);
  std::size_t length = std::strlen(text);
  while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) {
    --length;
  }
  if (length == 0 || text[length - 1] != '\\') {
    text[length++] = '\\';
  }
  text[length] = 0;
  return text;
}

char *pascalToText(char *text) {
  // Read as unsigned, so that a length of 200 does not turn negative.
  std::size_t length = static_cast<unsigned char>(text[0]);
  std::memmove(text, text + 1, length);
  text[length] = 0;
  return text;
}

char *textToPascal(char *text) {
  std::size_t length = std::strlen(text);
  if (length > 255) {
    length = 255;
  }
  // The characters move up before the length byte overwrites the first one. The old terminator's
  // byte gives the room, so the result has no terminator.
  std::memmove(text + 1, text, length);
  text[0] = static_cast<char>(length);
  return text;
}

std::int32_t atoi32(const char *text) {
  while (*text == ' ' || *text == '\t')
    ++text;
  bool negative = false;
  if (*text == '-' || *text == '+')
    negative = *text++ == '-';
  // Unsigned arithmetic makes the wrapping well defined, and "-2147483648" comes out exactly.
  std::uint32_t value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text)
    value = value * 10 + static_cast<std::uint32_t>(*text - '0');
  return static_cast<std::int32_t>(negative ? 0u - value : value);
}

std::int16_t atoi16(const char *text) {
  return static_cast<std::int16_t>(atoi32(text));
}
