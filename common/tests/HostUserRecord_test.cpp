/*
 * Checks an accessor over a host user record that lies in the caller's buffer: setters change
 * those bytes directly at fixed offsets and getters read them back. The tests therefore compare
 * the buffer itself, which also shows a write that strays outside its field.
 */
#include "common/HostUserRecord.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(HostUserRecord, FieldsAtTheirOffsets) {
  std::vector<std::uint8_t> bytes(HostUserRecord::size);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 11 + 3);
  // This copy is patched by hand below, so a byte changed by mistake in the buffer makes the
  // comparison fail.
  std::vector<std::uint8_t> expected = bytes;
  HostUserRecord user(bytes.data());

  user.setName("Anna Koivu");
  user.setSecurityLevel(0x1234);
  user.setDateOrder(HostUserRecord::dayMonthYear);
  user.setProtocolKey('Z');
  user.setTerminalFlags(0x00102002);
  user.setKbytesToday(-2);
  AreaSet areas;
  areas.clearAll();
  areas.set(9);
  user.setAreaSet(areas);

  std::fill(expected.begin() + 4, expected.begin() + 40, 0);
  std::copy_n("Anna Koivu", 10, expected.begin() + 4);
  expected[0x60] = 0x34;
  expected[0x61] = 0x12;
  expected[0x225] = 2;
  expected[0x226] = 'Z';
  const std::uint8_t flags[] = {0x02, 0x20, 0x10, 0x00};
  std::copy_n(flags, 4, expected.begin() + 0x260);
  std::fill(expected.begin() + 0x2E3, expected.begin() + 0x2E3 + 125, 0);
  // Areas count from 1: area 9 is bit (9 - 1) % 8 = 0 of byte (9 - 1) / 8 = 1.
  expected[0x2E3 + 1] = 0x01;
  // -2 is stored as a little-endian 32-bit value, FE FF FF FF.
  std::fill(expected.begin() + 0x374, expected.begin() + 0x378, 0xFF);
  expected[0x374] = 0xFE;
  EXPECT_EQ(expected, bytes);

  EXPECT_STREQ("Anna Koivu", user.name().text());
  EXPECT_EQ(0x1234, user.securityLevel());
  EXPECT_EQ(2, user.dateOrder());
  EXPECT_EQ('Z', user.protocolKey());
  EXPECT_EQ(0x00102002u, user.terminalFlags());
  EXPECT_EQ(-2, user.kbytesToday());
  EXPECT_TRUE(user.areaSet().test(9));
  EXPECT_FALSE(user.areaSet().test(1));
}

TEST(HostUserRecord, GraphicsFlags) {
  std::vector<std::uint8_t> bytes(HostUserRecord::size, 0);
  HostUserRecord user(bytes.data());
  // One of the bits 0x2, 0x2000 and 0x4000 is enough for graphics; the neighbouring bits tried
  // below do not count.
  for (std::uint32_t flags : {0x2u, 0x2000u, 0x4000u, 0x6002u}) {
    user.setTerminalFlags(flags);
    EXPECT_TRUE(user.hasGraphics()) << flags;
  }
  for (std::uint32_t flags : {0x0u, 0x1u, 0x8u, 0x1000u, 0x8000u}) {
    user.setTerminalFlags(flags);
    EXPECT_FALSE(user.hasGraphics()) << flags;
  }
}

TEST(HostUserRecord, NameIsBoundedByItsField) {
  std::vector<std::uint8_t> bytes(HostUserRecord::size, 'x');
  HostUserRecord user(bytes.data());
  // No terminator inside the 36 bytes: the name stops at the field's end.
  EXPECT_EQ(36, user.name().length());
  user.setName("A name much longer than the thirty-six bytes of the field");
  EXPECT_STREQ("A name much longer than the thirty-", user.name().text());
  // The setter keeps 35 characters and ends the field with a zero; the next byte must still hold
  // its 'x'.
  EXPECT_EQ(0, bytes[4 + 35]);
  EXPECT_EQ('x', bytes[4 + 36]);
}

} // namespace
