/*
 * Checks the user file and its name index against raw bytes. The fixture puts two patterned
 * 711-byte records on a temporary drive; the tests open them through a DOS path and compare fields
 * with fixed offsets, or the whole file after a write. The index test builds its own eight-byte
 * entries.
 */
#include "common/UserFile.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "common/NameCrc.h"
#include "common/UserIndexFile.h"
#include "testkit/TempDrive.h"

namespace {

// Byte i holds i * 13 + seed, cut to eight bits, so neighbouring bytes differ and a field read one
// byte off is noticed. The seed tells the records apart. The name and its terminator then replace
// the first bytes.
std::string patternRecord(int seed, const char *name) {
  std::string bytes(711, '\0');
  for (int i = 0; i < 711; ++i)
    bytes[i] = static_cast<char>(i * 13 + seed);
  std::memcpy(&bytes[0], name, std::strlen(name) + 1);
  return bytes;
}

class UserFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    drive.makeFolder("tx");
    records = patternRecord(1, "Sysop") + patternRecord(2, "Anna Koivu");
    drive.write("tx/USERSTX.BBS", records);
  }
  TempDrive drive{"tvx-common"};
  std::string records;
};

TEST_F(UserFileTest, ReadsFieldsByRecordNumber) {
  UserFile users("C:\\TX\\");
  EXPECT_STREQ("C:\\Tx\\Userstx.Bbs", users.name().text());
  ASSERT_TRUE(users.open(0x0040));
  EXPECT_EQ(2, users.recordCount());
  ASSERT_TRUE(users.read(1));
  EXPECT_TRUE(users.isUsed());
  EXPECT_STREQ("Anna Koivu", users.userName().text());
  const std::string &r = records;
  // Offsets count from the start of record 1. The unsigned cast keeps bytes above 127 from
  // spreading their sign when they are joined.
  auto byteAt = [&](int offset) { return static_cast<std::uint8_t>(r[711 + offset]); };
  EXPECT_EQ(byteAt(137) | byteAt(138) << 8, users.counter(0));
  EXPECT_EQ(byteAt(151) | byteAt(152) << 8, users.counter(7));
  // Counters run from 0 to 7, at 137 + 2 * index; index 8 answers 0 and does not read the bytes
  // that follow.
  EXPECT_EQ(0, users.counter(8));
  EXPECT_EQ(byteAt(129), static_cast<std::uint8_t>(users.date(0).day));
  EXPECT_EQ(byteAt(134), static_cast<std::uint8_t>(users.date(1).year));
  EXPECT_EQ(byteAt(159), static_cast<std::uint8_t>(users.accountDate(2).day));
  EXPECT_EQ(byteAt(155), static_cast<std::uint8_t>(users.accountDate(0).year));
  EXPECT_EQ(byteAt(168) | byteAt(169) << 8 | byteAt(170) << 16 |
                static_cast<std::uint32_t>(byteAt(171)) << 24,
            users.accessFlags(1).value());
  // Area 1 is bit 0 of byte 176, so area numbers start at 1 and bits at 0.
  EXPECT_EQ((byteAt(176) & 1) != 0, users.areaSet().test(1));
  EXPECT_FALSE(users.read(2)) << "past the last record";
}

TEST_F(UserFileTest, WriteChangesOnlyTheNamedFields) {
  UserFile users("C:\\TX");
  ASSERT_TRUE(users.open(0x0042));
  ASSERT_TRUE(users.read(0));
  for (int i = 0; i < 8; ++i)
    users.setCounter(i, static_cast<std::uint16_t>(0x1100 + i));
  users.setAccountDate(1, Date(5, 3, 94));
  users.setAccessFlags(0, AccessFlags(0xA0B0C0D0));
  ASSERT_TRUE(users.write(0));
  users.close();

  std::string expected = records;
  for (int i = 0; i < 8; ++i) {
    // Words are stored low byte first: 0x1100 + i becomes i, then 0x11.
    expected[137 + 2 * i] = static_cast<char>(i);
    expected[138 + 2 * i] = 0x11;
  }
  // Account dates start at 153 with three bytes each, so number 1 lies at 156; year 94 is 0x5E.
  std::memcpy(&expected[156], "\x05\x03\x5E", 3);
  std::memcpy(&expected[164], "\xD0\xC0\xB0\xA0", 4);
  // Comparing the whole file also catches a stray change in the record that was not written.
  EXPECT_EQ(expected, drive.read("tx/USERSTX.BBS"));
}

TEST_F(UserFileTest, NewClearedAndCopiedRecords) {
  UserFile fresh("C:\\TX");
  EXPECT_FALSE(fresh.isUsed());
  AreaSet all = fresh.areaSet();
  EXPECT_TRUE(all.test(1));
  EXPECT_TRUE(all.test(1000));
  // A new record has all 1000 areas on, which are the 125 bytes 176 to 300. clear() zeroes these
  // too.
  for (int i = 0; i < 711; ++i)
    ASSERT_EQ(i >= 176 && i < 301 ? 0xFF : 0, fresh.bytes()[i]) << i;

  fresh.setUserName("A name much longer than the thirty-six bytes of the field");
  // The 36-byte field keeps 35 characters and the terminator.
  EXPECT_STREQ("A name much longer than the thirty-", fresh.userName().text());
  fresh.clear();
  for (int i = 0; i < 711; ++i)
    ASSERT_EQ(0, fresh.bytes()[i]);

  UserFile other("C:\\TX");
  ASSERT_TRUE(other.open(0x0040));
  ASSERT_TRUE(other.read(1));
  fresh.copyFrom(other);
  EXPECT_EQ(0, std::memcmp(fresh.bytes(), records.data() + 711, 711));
}

TEST_F(UserFileTest, IndexFindsUsersByName) {
  std::string index;
  for (const char *name : {"Sysop", "Anna Koivu", ""}) {
    std::uint32_t crc = nameCrc(name);
    // The CRC goes in low byte first, followed by four bytes that belong to the host.
    for (int i = 0; i < 4; ++i)
      index += static_cast<char>(crc >> (8 * i));
    index += "host";
  }
  drive.write("tx/USERSIDX.BBS", index);
  UserIndexFile users("C:\\TX");
  EXPECT_STREQ("C:\\Tx\\Usersidx.Bbs", users.name().text());
  EXPECT_EQ(1, users.findUser("ANNA KOIVU"));
  // The entry found stays loaded after findUser, although the file is closed again.
  EXPECT_EQ(nameCrc("Anna Koivu"), users.nameCrc());
  EXPECT_EQ(0, users.findUser("sysop"));
  EXPECT_EQ(-1, users.findUser("Nobody"));
  EXPECT_EQ(-1, users.findUser(""));
  EXPECT_FALSE(users.isOpen());

  // Rewriting a record keeps the host's four bytes.
  ASSERT_TRUE(users.open(0x0042));
  ASSERT_TRUE(users.read(2));
  users.setNameCrc(nameCrc("New User"));
  ASSERT_TRUE(users.write(2));
  users.close();
  // Entry 2 starts at byte 16, so its host bytes start at 20.
  EXPECT_EQ("host", drive.read("tx/USERSIDX.BBS").substr(20, 4));
  EXPECT_EQ(2, users.findUser("new user"));

  UserIndexFile copy("C:\\TX");
  copy.copyFrom(users);
  EXPECT_EQ(nameCrc("New User"), copy.nameCrc());
  copy.clear();
  EXPECT_EQ(0u, copy.nameCrc());

  UserIndexFile missing("C:\\NOWHERE");
  EXPECT_EQ(-1, missing.findUser("Sysop"));
}

} // namespace
