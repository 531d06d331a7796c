/*
 * Checks the CRC-32 and CRC-16 functions against fixed values and against each other. The buffer,
 * text and upper-casing forms must agree on the same bytes, and empty input must give 0 in both
 * widths.
 */
#include "common/Crc.h"

#include <gtest/gtest.h>

TEST(Crc, KnownCheckValues) {
  EXPECT_EQ(crc32("123456789", 9), 0xCBF43926u);
  EXPECT_EQ(crc32Text("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc16("123456789", 9), 0x31C3);
  EXPECT_EQ(crc16Text("123456789"), 0x31C3);
  EXPECT_EQ(crc32Text("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(Crc, EmptyInput) {
  EXPECT_EQ(crc32("", 0), 0u);
  EXPECT_EQ(crc32Text(""), 0u);
  EXPECT_EQ(crc16("", 0), 0);
  EXPECT_EQ(crc16Text(""), 0);
}

TEST(Crc, SingleBytesShowTheTables) {
  // One byte from start 0 yields T(byte) of the CRC-16 table.
  const unsigned char one = 1, high = 0x80, all = 0xFF;
  // The byte 1 gives the CRC-16 polynomial itself, 0x1021, so a wrong polynomial or bit order
  // shows up here first.
  EXPECT_EQ(crc16(&one, 1), 0x1021);
  EXPECT_EQ(crc16(&high, 1), 0x9188);
  EXPECT_EQ(crc16(&all, 1), 0x1EF0);
  const unsigned char zero = 0;
  EXPECT_EQ(crc32(&zero, 1), 0xD202EF8Du);
}

TEST(Crc, BuffersMayHoldZeroBytes) {
  const unsigned char bytes[] = {'a', 0, 'b'};
  // A buffer is measured by its count: stopping at the zero byte would give the checksum of "a".
  EXPECT_NE(crc32(bytes, 3), crc32Text("a"));
  EXPECT_NE(crc16(bytes, 3), crc16Text("a"));
  EXPECT_EQ(crc32(bytes, 1), crc32Text("a"));
}

TEST(Crc, UpperFormsConvertEachByte) {
  EXPECT_EQ(crc32Upper("John Doe 1"), crc32Text("JOHN DOE 1"));
  EXPECT_EQ(crc16Upper("John Doe 1"), crc16Text("JOHN DOE 1"));
  EXPECT_NE(crc32Text("john"), crc32Text("JOHN"));
  // Bytes above 127 are left as they are.
  EXPECT_EQ(crc16Upper("\x84x"), crc16Text("\x84X"));
}
