/*
 * Converts between whole numbers and 4-byte MBF singles with integer shifts alone.
 */
#include "qwk/MbfNumber.h"

namespace MbfNumber {

namespace {
constexpr int exponentBias = 128;
constexpr int mantissaBits = 24;
} // namespace

void fromWhole(uint32_t n, uint8_t *bytes) {
  if (n == 0) {
    bytes[0] = bytes[1] = bytes[2] = bytes[3] = 0;
    return;
  }
  int bitLength = 0;
  for (uint32_t rest = n; rest != 0; rest >>= 1)
    ++bitLength;
  // Moves the highest set bit to bit 23. For 100, of 7 bits, this gives 0xC80000 and the bytes 00
  // 00 48 87.
  uint32_t mantissa =
      bitLength <= mantissaBits ? n << (mantissaBits - bitLength) : n >> (bitLength - mantissaBits);
  bytes[0] = static_cast<uint8_t>(mantissa);
  bytes[1] = static_cast<uint8_t>(mantissa >> 8);
  bytes[2] = static_cast<uint8_t>((mantissa >> 16) & 0x7F);
  bytes[3] = static_cast<uint8_t>(exponentBias + bitLength);
}

uint32_t toWhole(const uint8_t *bytes) {
  if (bytes[3] == 0)
    return 0;
  // An exponent of 128 or less stands for a value below 1, which becomes 0.
  int bitLength = bytes[3] - exponentBias;
  if (bitLength <= 0)
    return 0;
  // Puts back the leading 1 bit that fromWhole leaves out.
  uint32_t mantissa = 0x800000u | (static_cast<uint32_t>(bytes[2] & 0x7F) << 16) |
                      (static_cast<uint32_t>(bytes[1]) << 8) | bytes[0];
  if (bitLength <= mantissaBits)
    return mantissa >> (mantissaBits - bitLength);
  if (bitLength >= 32)
    return 0xFFFFFFFFu;
  return mantissa << (bitLength - mantissaBits);
}

} // namespace MbfNumber
