#pragma once
// Whole numbers as Microsoft Binary Format (MBF) single-precision values, the number format of
// the QWK index files.
//
// MBF single (4 bytes):
//   offset width field
//   0      1     mantissa bits 7..0
//   1      1     mantissa bits 15..8
//   2      1     bit 7: sign (0 here); bits 6..0: mantissa bits 22..16 (bit 23 is implied)
//   3      1     exponent: 128 + bit length of the number; 0 for the value 0
#include <cstdint>

namespace MbfNumber {

constexpr int size = 4;

// Stores n as an MBF single in bytes[0..3]. Numbers of more than 24 bits lose their lowest bits.
void fromWhole(uint32_t n, uint8_t *bytes);

// The whole number an MBF single holds (0 for a zero exponent); the inverse of fromWhole for
// values up to 2^24.
uint32_t toWhole(const uint8_t *bytes);

} // namespace MbfNumber
