/*
 * Checks a host configuration record of 2000 bytes of which only some fields are known by offset.
 * The record comes from a file through load or from memory through copyFrom; getters and setters
 * then work on the fields, and save writes the record back. Filler bytes around the known fields
 * show whether a read hits the right offset and whether a save keeps what it does not understand.
 * The field descriptions in ConfigLayout must give the same texts as the getters.
 */
#include "common/HostConfig.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "testkit/TempDrive.h"

namespace {

// A configuration record with a byte pattern everywhere and the texts in
// their places.
std::string configFixture() {
  std::string bytes(2000, '\0');
  // As 7 and 256 share no factor, 256 neighbouring bytes all differ, so a read at a slightly wrong
  // offset shows.
  for (int i = 0; i < 2000; ++i)
    bytes[i] = static_cast<char>(i * 7 + 1);
  auto put = [&](int offset, const char *text) {
    // The terminator is copied too, because the pattern behind a text would otherwise be read as
    // part of it.
    std::memcpy(&bytes[offset], text, std::strlen(text) + 1);
  };
  put(81, "Sysop Name");
  put(239, "C:\\TX\\");
  put(1354, "Talvenix Demo BBS");
  put(1550, "Tampere");
  put(1586, "+358-3-555-0100");
  put(1612, "TALVENIX");
  return bytes;
}

class HostConfigTest : public ::testing::Test {
protected:
  void SetUp() override { drive.makeFolder("tx"); }
  TempDrive drive{"tvx-common"};
};

TEST_F(HostConfigTest, LoadsTheNamedFields) {
  const std::string fixture = configFixture();
  drive.write("tx/CONFIG.TVX", fixture);
  HostConfig config("C:\\TX");
  // The directory was given without a closing backslash and in upper case; the name gets the
  // separator and its own letter case, and load still finds CONFIG.TVX.
  EXPECT_STREQ("C:\\Tx\\Config.Tvx", config.name().text());
  ASSERT_TRUE(config.load());
  EXPECT_FALSE(config.isOpen());
  EXPECT_STREQ("Sysop Name", config.sysopName().text());
  EXPECT_STREQ("C:\\TX\\", config.systemDirectory().text());
  EXPECT_STREQ("Talvenix Demo BBS", config.bbsName().text());
  EXPECT_STREQ("Tampere", config.location().text());
  EXPECT_STREQ("+358-3-555-0100", config.phone().text());
  EXPECT_STREQ("TALVENIX", config.qwkId().text());

  auto byteAt = [&](int offset) { return static_cast<std::uint8_t>(fixture[offset]); };
  // The flags are little-endian and their entries lie 30 bytes apart: entry 0 is at 426, as the
  // save test shows, so entry 1 is at 456.
  std::uint32_t flags = byteAt(456) | byteAt(457) << 8 | byteAt(458) << 16 |
                        static_cast<std::uint32_t>(byteAt(459)) << 24;
  EXPECT_EQ(flags, config.accessFlags(1).value());
  Time time = config.time(2);
  // Times take three bytes each. The pattern gives hour 251 here (1206 * 7 + 1 = 8443, low byte
  // 251), so the bytes must come through without a range check.
  EXPECT_EQ(byteAt(1206), static_cast<std::uint8_t>(time.hour));
  EXPECT_EQ(byteAt(1207), static_cast<std::uint8_t>(time.minute));
  EXPECT_EQ(byteAt(1208), static_cast<std::uint8_t>(time.second));
}

TEST_F(HostConfigTest, SaveCarriesEveryOtherByte) {
  std::string fixture = configFixture();
  drive.write("tx/Config.Tvx", fixture);
  HostConfig config("C:\\Tx\\");
  ASSERT_TRUE(config.load());
  config.setQwkId("NEWID");
  config.setAccessFlags(0, AccessFlags(0x01020304));
  config.setTime(3, Time(23, 59, 58));
  config.setLocation("a location longer than the thirty-six bytes of its field");
  ASSERT_TRUE(config.save());

  // The new text is shorter than the old TALVENIX, so all nine bytes of the field are expected:
  // five letters and four zeros, with no tail of the old id.
  std::memcpy(&fixture[1612], "NEWID\0\0\0\0", 9);
  std::memcpy(&fixture[426], "\x04\x03\x02\x01", 4);
  std::memcpy(&fixture[1209], "\x17\x3B\x3A", 3);
  // A text that is too long is cut to 35 characters, which leaves the last of the 36 bytes for the
  // terminator.
  std::string location(36, '\0');
  std::memcpy(&location[0], "a location longer than the thirty-s", 35);
  fixture.replace(1550, 36, location);
  // Comparing the whole file proves that bytes outside the four changed fields were carried over
  // from the load.
  EXPECT_EQ(fixture, drive.read("tx/Config.Tvx"));
}

TEST_F(HostConfigTest, MissingOrShortFileDoesNotLoad) {
  HostConfig missing("C:\\TX");
  EXPECT_FALSE(missing.load());
  // One byte less than the full record is enough to make load fail.
  drive.write("tx/CONFIG.TVX", configFixture().substr(0, 1999));
  HostConfig shortFile("C:\\TX");
  EXPECT_FALSE(shortFile.load());
}

TEST_F(HostConfigTest, NewRecordIsZeroAndTakesAHostCopy) {
  HostConfig config("C:\\TX");
  EXPECT_STREQ("", config.bbsName().text());
  EXPECT_EQ(0u, config.accessFlags(2).value());
  EXPECT_TRUE(config.time(0) == Time());
  for (int i = 0; i < HostConfig::size; ++i)
    ASSERT_EQ(0, config.bytes()[i]);
  const std::string fixture = configFixture();
  config.copyFrom(reinterpret_cast<const std::uint8_t *>(fixture.data()));
  EXPECT_STREQ("Sysop Name", config.sysopName().text());
}

// A text that fills its field to the last byte ends there: the bytes behind it belong to other
// fields of the host's and are no part of the text, whether the host itself (HostConfig) or a
// plug-in over the lent record (ConfigLayout) reads it.
TEST(ConfigLayout, TextsEndWhereTheirFieldsEnd) {
  struct Case {
    const RecordField::Text &field;
    String (HostConfig::*read)() const;
    int offset;
    int width;
  };
  // The last three fields touch: location ends at 1550 + 36 = 1586, where phone starts, and phone
  // ends at 1612, where qwkId starts. An overrun would return the next field's letters as well.
  const Case cases[] = {{ConfigLayout::sysopName, &HostConfig::sysopName, 81, 36},
                        {ConfigLayout::systemDirectory, &HostConfig::systemDirectory, 239, 61},
                        {ConfigLayout::bbsName, &HostConfig::bbsName, 1354, 61},
                        {ConfigLayout::location, &HostConfig::location, 1550, 36},
                        {ConfigLayout::phone, &HostConfig::phone, 1586, 26},
                        {ConfigLayout::qwkId, &HostConfig::qwkId, 1612, 9}};
  std::uint8_t record[ConfigLayout::size];
  for (int i = 0; i < ConfigLayout::size; ++i)
    record[i] = static_cast<std::uint8_t>('a' + i % 26); // no zero byte anywhere
  HostConfig config("C:\\TX");
  config.copyFrom(record);
  for (const Case &c : cases) {
    // The width is passed explicitly since the record has no zero byte to end the string.
    std::string whole(reinterpret_cast<const char *>(record) + c.offset,
                      static_cast<std::size_t>(c.width));
    EXPECT_EQ(whole, c.field.get(record)) << "field at " << c.offset;
    EXPECT_EQ(whole, std::string(ConfigLayout::text(record, c.field).text()));
    EXPECT_EQ(whole, std::string((config.*c.read)().text())) << "field at " << c.offset;
  }
}

} // namespace
