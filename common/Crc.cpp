/*
 * Computes CRC-32 and CRC-16 a byte at a time from two tables built at compile time. Each public
 * function sets the start value, feeds its bytes through the matching step function and returns
 * the register, inverted for CRC-32. The text variants stop at the NUL without counting it, and
 * the Upper ones convert each byte on the way in, leaving the caller's text unchanged.
 */
#include "common/Crc.h"

#include <array>
#include <cctype>

namespace {

// T(i) for the reflected CRC-32: i shifted right eight times, with the
// polynomial added after each shift that carries out a 1 bit.
constexpr std::array<std::uint32_t, 256> makeCrc32Table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1) ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    }
    table[i] = value;
  }
  return table;
}

// T(i) for CRC-16/XMODEM: i << 8 shifted left eight times, with 0x1021 added
// after each shift that carries out a 1 bit; all values 16-bit.
constexpr std::array<std::uint16_t, 256> makeCrc16Table() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    std::uint16_t value = static_cast<std::uint16_t>(i << 8);
    for (int bit = 0; bit < 8; ++bit) {
      // The top bit has to be read before the shift, which drops it.
      bool carry = (value & 0x8000) != 0;
      value = static_cast<std::uint16_t>(value << 1);
      if (carry) {
        value ^= 0x1021;
      }
    }
    table[i] = value;
  }
  return table;
}

constexpr auto crc32Table = makeCrc32Table();
constexpr auto crc16Table = makeCrc16Table();

std::uint32_t crc32Step(std::uint32_t crc, unsigned char byte) {
  return (crc >> 8) ^ crc32Table[(crc ^ byte) & 0xFF];
}

std::uint16_t crc16Step(std::uint16_t crc, unsigned char byte) {
  // The shift is done in int, so the cast drops the bits above 16. From crc 0, byte 0x01 picks
  // entry 1 and gives 0x1021.
  return static_cast<std::uint16_t>((crc << 8) ^ crc16Table[((crc >> 8) ^ byte) & 0xFF]);
}

unsigned char upper(char c) {
  // toupper takes only unsigned char values and EOF, so a negative char is converted first. What
  // it does with bytes above 127 depends on the C locale.
  return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
}

} // namespace

std::uint32_t crc32(const void *buffer, std::size_t n) {
  const unsigned char *bytes = static_cast<const unsigned char *>(buffer);
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc = crc32Step(crc, bytes[i]);
  }
  // With n = 0 the start value is inverted unchanged, so empty input gives 0.
  return ~crc;
}

std::uint32_t crc32Text(const char *text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (; *text != 0; ++text) {
    crc = crc32Step(crc, static_cast<unsigned char>(*text));
  }
  return ~crc;
}

std::uint32_t crc32Upper(const char *text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (; *text != 0; ++text) {
    crc = crc32Step(crc, upper(*text));
  }
  return ~crc;
}

std::uint16_t crc16(const void *buffer, std::size_t n) {
  const unsigned char *bytes = static_cast<const unsigned char *>(buffer);
  std::uint16_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc = crc16Step(crc, bytes[i]);
  }
  return crc;
}

std::uint16_t crc16Text(const char *text) {
  std::uint16_t crc = 0;
  for (; *text != 0; ++text) {
    crc = crc16Step(crc, static_cast<unsigned char>(*text));
  }
  return crc;
}

std::uint16_t crc16Upper(const char *text) {
  std::uint16_t crc = 0;
  for (; *text != 0; ++text) {
    crc = crc16Step(crc, upper(*text));
  }
  return crc;
}
