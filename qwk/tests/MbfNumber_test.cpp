/*
 * Checks the conversion of whole numbers to and from a four-byte floating-point form, first
 * against known bytes, then by writing and reading back.
 */
#include "qwk/MbfNumber.h"

#include <gtest/gtest.h>

#include <array>

namespace {

struct MbfCase {
  uint32_t number;
  std::array<uint8_t, 4> bytes;
};

TEST(MbfNumber, WholeNumbersGiveTheBytesOfTheIndexFiles) {
  // The last byte is 0x80 plus the number's bit count; the others hold the mantissa, low byte
  // first, without its leading 1. 5 is binary 101, so 0x83 and 0x20.
  const MbfCase cases[] = {
      {0, {0x00, 0x00, 0x00, 0x00}},         {1, {0x00, 0x00, 0x00, 0x81}},
      {2, {0x00, 0x00, 0x00, 0x82}},         {3, {0x00, 0x00, 0x40, 0x82}},
      {4, {0x00, 0x00, 0x00, 0x83}},         {5, {0x00, 0x00, 0x20, 0x83}},
      {255, {0x00, 0x00, 0x7F, 0x88}},       {1000, {0x00, 0x00, 0x7A, 0x8A}},
      {65537, {0x80, 0x00, 0x00, 0x91}},     {0xFFFFFF, {0xFF, 0xFF, 0x7F, 0x98}},
      {0x1000001, {0x00, 0x00, 0x00, 0x99}}, // 25 bits: the lowest bit is dropped
  };
  for (const MbfCase &c : cases) {
    std::array<uint8_t, 4> bytes{};
    MbfNumber::fromWhole(c.number, bytes.data());
    EXPECT_EQ(bytes, c.bytes) << c.number;
  }
}

TEST(MbfNumber, ReadsBackWhatItWrites) {
  // 0xFFFFFF is the largest value here because the mantissa holds 24 bits.
  for (uint32_t n : {0u, 1u, 2u, 3u, 127u, 128u, 129u, 40000u, 100001u, 0xFFFFFFu}) {
    uint8_t bytes[4];
    MbfNumber::fromWhole(n, bytes);
    EXPECT_EQ(MbfNumber::toWhole(bytes), n);
  }
}

} // namespace
