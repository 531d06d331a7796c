#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 of IEEE 802.3: reflected polynomial 0xEDB88320, start 0xFFFFFFFF,
// final inversion. Of n bytes, of a zero-terminated text, and of a text with
// each byte converted to upper case.
std::uint32_t crc32(const void *buffer, std::size_t n);
std::uint32_t crc32Text(const char *text);
std::uint32_t crc32Upper(const char *text);

// CRC-16/XMODEM: polynomial 0x1021, most significant bit first, start 0, no
// final inversion. The same three kinds of input.
std::uint16_t crc16(const void *buffer, std::size_t n);
std::uint16_t crc16Text(const char *text);
std::uint16_t crc16Upper(const char *text);
