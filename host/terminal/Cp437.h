#pragma once
// The CP437 character set of the callers' screens, as Unicode for UTF-8 terminals.
#include <cstdint>
#include <string>

// The UTF-8 text of one CP437 byte (the picture characters for 0x01-0x1F and 0x7F).
const char *cp437ToUtf8(uint8_t byte);
std::string cp437TextToUtf8(const std::string &text);
