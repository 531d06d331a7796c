#pragma once

#include <cstdint>

// Helpers on plain zero-terminated texts. Those that change a text work in
// place and return their argument.

// Remove spaces, line feeds and tabs at the start, the end or both.
char *trimLeftText(char *text);
char *trimRightText(char *text);
char *trimText(char *text);
// Removes one final line feed.
char *stripNewline(char *text);
// Removes a final line feed and trailing blanks, then appends "\" unless the
// text ends with one. The buffer must have room for one more character.
char *directoryText(char *text);
// Between a length-prefixed text (first byte the length, at most 255) and a
// zero-terminated one, in the same buffer. textToPascal keeps at most 255
// characters.
char *pascalToText(char *text);
char *textToPascal(char *text);
// A decimal number as the C run-time's conversion reads it (leading blanks
// and tabs, one sign, the leading digits), the sum wrapping in 32 bits;
// atoi16 keeps the low 16 bits like the host's int: "70000" gives 4464,
// "-5x" gives -5, "x" gives 0.
std::int32_t atoi32(const char *text);
std::int16_t atoi16(const char *text);
