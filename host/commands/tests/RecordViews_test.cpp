// The record views over files the host's own writers made: every field lands at its documented
// place in the file and reads back through the views the plug-ins use.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bank/AccountFields.h"
#include "common/AccessFlags.h"
#include "common/CallerLogRecord.h"
#include "common/Date.h"
#include "common/HostUserRecord.h"
#include "common/LevelTable.h"
#include "common/LittleEndian.h"
#include "common/ProtocolRecord.h"
#include "common/UserFile.h"
#include "host/core/BbsFolder.h"
#include "host/demo/DemoTexts.h"
#include "host/storage/users/CallerLogWriter.h"
#include "host/storage/users/LevelFile.h"
#include "host/storage/users/UserBase.h"
#include "testkit/TempFolder.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Both loaders assemble a value from its low byte up, so a signed field shows as its unsigned bit
// pattern here: -2 in two bytes reads as 0xFFFE.
std::uint16_t at16(const unsigned char *record, int offset) {
  return LittleEndian::loadUInt16(record + offset);
}
std::uint32_t at32(const unsigned char *record, int offset) {
  return LittleEndian::loadUInt32(record + offset);
}
std::string textAt(const unsigned char *record, int offset, int width) {
  return LittleEndian::loadText(record + offset, static_cast<std::size_t>(width));
}
// Copies raw bytes, so a date can be compared as day, month and year without going through the
// Date views under test.
Bytes slice(const unsigned char *record, int offset, int width) {
  return Bytes(record + offset, record + offset + width);
}

// A user with a value of its own in every field anybody reads.
BbsUser fullUser() {
  // The values are chosen so that a wrong width, sign or byte order shows: 0x1234 has two
  // different bytes, 70000 does not fit 16 bits, and 0xFFFE would turn negative in a signed 16-bit
  // read.
  BbsUser user;
  user.setName("Anna Koivu");
  user.setLevel(0x1234);
  user.setPasswordHash("$y$j9T$salt$hash");
  user.setCalls(70000);
  user.setFirstCallDate(Date(2, 3, 104));
  user.setLastCallDate(Date(28, 2, 126));
  user.setLastCallTime(23, 59);
  user.setMinutesToday(0xFFFE);
  user.setLocation("Kemi, Finland");
  AccessFlags flags;
  flags.fromText("AZ6");
  user.setAccessFlags(flags);
  // record() gives a view on the user's own bytes, so the setters below change user itself and
  // nothing has to be copied back before the return.
  HostUserRecord record = user.record();
  record.setDateOrder(HostUserRecord::dayMonthYear);
  record.setProtocolKey('Y');
  record.setTerminalFlags(0x00102002);
  record.setKbytesToday(-300);
  AreaSet areas;
  // Clearing first leaves areas 1 and 1000 as the only set bits. They fall in the first and the
  // last byte of a 125-byte map, which pins both of its ends.
  areas.clearAll();
  areas.set(1);
  areas.set(1000);
  record.setAreaSet(areas);
  AccountFields account(user.data());
  // Each counter gets its own index in the low byte (0x1100 to 0x1107), so two swapped counters
  // cannot pass unnoticed.
  for (int i = 0; i < accountCounterCount; ++i)
    account.setCounter(static_cast<AccountCounter>(i), static_cast<std::uint16_t>(0x1100 + i));
  account.setLastUsedDate(Date(1, 1, 126));
  account.setTimePaybackDate(Date(15, 4, 126));
  account.setKbytePaybackDate(Date(16, 5, 126));
  UserLayout::maximumMessages.set(user.data(), 250);
  UserLayout::packetLimit.set(user.data(), 0xFFFF);
  UserLayout::archiver.set(user.data(), 3);
  UserLayout::doorOptions.set(user.data(), 0x01);
  return user;
}

// Writes a user through UserBase and checks the raw file first, then the views. The order matters:
// reading back alone would also pass if writer and reader shared the same wrong offset.
TEST(RecordViewsTest, EveryUserFieldLiesAtItsPlaceInTheUserFile) {
  TempFolder folder;
  UserBase users{BbsFolder(folder.path())};
  // A first record has to be there so that the full user becomes number 1 and its place depends on
  // the record size, not just on offset 0.
  BbsUser sysop;
  sysop.setName("Sysop");
  ASSERT_EQ(users.add(sysop), 0);
  BbsUser written = fullUser();
  ASSERT_EQ(users.add(written), 1);

  Bytes file = folder.bytes(BbsFolder::userFile);
  // The size check is an ASSERT because every read below goes through a raw pointer into the
  // second 1331-byte record.
  ASSERT_EQ(file.size(), 2u * 1331);
  const unsigned char *r = file.data() + 1331;
  EXPECT_EQ(textAt(r, 0x04, 36), "Anna Koivu");
  EXPECT_EQ(at16(r, 0x60), 0x1234);
  EXPECT_EQ(r[0x225], 2);
  EXPECT_EQ(r[0x226], 'Y');
  EXPECT_EQ(at32(r, 0x260), 0x00102002u);
  // Area n is bit (n - 1) % 8 of byte (n - 1) / 8. Area 1 gives byte 0, value 0x01; area 1000
  // gives 999 = 8 * 124 + 7, so byte 124, value 0x80.
  EXPECT_EQ(r[0x2E3], 0x01);
  EXPECT_EQ(r[0x2E3 + 124], 0x80);
  // The cast turns -300 into 0xFFFFFED4, the pattern at32 returns for a negative 32-bit field.
  EXPECT_EQ(at32(r, 0x374), static_cast<std::uint32_t>(-300));
  // Eight two-byte counters fill 0x384 to 0x393, so they end right where the last-used date starts
  // at 0x394.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(at16(r, 0x384 + 2 * i), 0x1100 + i) << "counter " << i;
  EXPECT_EQ(slice(r, 0x394, 3), (Bytes{1, 1, 126}));
  EXPECT_EQ(at16(r, 0x39D), 250);
  EXPECT_EQ(at16(r, 0x39F), 0xFFFF);
  EXPECT_EQ(r[0x3A1], 3);
  EXPECT_EQ(r[0x3A2], 0x01);
  EXPECT_EQ(slice(r, 0x3A3, 3), (Bytes{15, 4, 126}));
  EXPECT_EQ(slice(r, 0x3A6, 3), (Bytes{16, 5, 126}));
  EXPECT_EQ(textAt(r, 0x3B0, 128), "$y$j9T$salt$hash");
  EXPECT_EQ(at32(r, 0x430), 70000u);
  EXPECT_EQ(slice(r, 0x434, 3), (Bytes{2, 3, 104}));
  EXPECT_EQ(slice(r, 0x437, 3), (Bytes{28, 2, 126}));
  EXPECT_EQ(r[0x43A], 23);
  EXPECT_EQ(r[0x43B], 59);
  EXPECT_EQ(at16(r, 0x43C), 0xFFFE);
  // fullUser() sets nothing here. The two bytes between the minutes and the location must stay
  // zero.
  EXPECT_EQ(at16(r, 0x43E), 0);
  EXPECT_EQ(textAt(r, 0x440, 36), "Kemi, Finland");
  // Flags run from the highest bit down: A is 0x80000000, Z (the 26th) is 0x40 and 6 (the 32nd) is
  // 0x01.
  EXPECT_EQ(at32(r, 0x464), 0x80000041u); // A, Z and 6

  BbsUser read;
  ASSERT_TRUE(users.read(1, read));
  // Compares the whole user, so fields that are not checked one by one below have to survive the
  // round trip as well.
  EXPECT_EQ(read, written);
  EXPECT_EQ(read.calls(), 70000u);
  EXPECT_EQ(read.minutesToday(), 0xFFFE);
  EXPECT_EQ(read.lastCallHour(), 23);
  EXPECT_EQ(read.location(), "Kemi, Finland");
  EXPECT_EQ(read.accessFlags().value(), 0x80000041u);
  EXPECT_EQ(read.record().kbytesToday(), -300);
  EXPECT_TRUE(read.record().areaSet().test(1000));
  // Area 999 is the bit next to area 1000 in the same byte, so a lookup that is off by one fails
  // here.
  EXPECT_FALSE(read.record().areaSet().test(999));
  AccountView account(read.data());
  // Counter 7 is the last one, hence 0x1100 + 7.
  EXPECT_EQ(account.kbytesBorrowed(), 0x1107);
  EXPECT_EQ(account.timePaybackDate().day, 15);
}

// Adding a user also fills the extension file. The same account values sit there in another order:
// the last-use date follows the two payback dates, while in the user file it comes before them.
TEST(RecordViewsTest, TheExtensionRecordRepeatsTheMirroredFieldsAtItsOwnPlaces) {
  TempFolder folder;
  UserBase users{BbsFolder(folder.path())};
  ASSERT_EQ(users.add(fullUser()), 0);

  Bytes file = folder.bytes(BbsFolder::extensionFile);
  ASSERT_EQ(file.size(), 711u);
  const unsigned char *r = file.data();
  EXPECT_EQ(textAt(r, 0, 36), "Anna Koivu");
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(at16(r, 137 + 2 * i), 0x1100 + i) << "counter " << i;
  EXPECT_EQ(slice(r, 153, 3), (Bytes{15, 4, 126})) << "time payback";
  EXPECT_EQ(slice(r, 156, 3), (Bytes{16, 5, 126})) << "kbyte payback";
  EXPECT_EQ(slice(r, 159, 3), (Bytes{1, 1, 126})) << "last use";
  EXPECT_EQ(r[176], 0x01);
  EXPECT_EQ(r[176 + 124], 0x80);

  // The plug-ins' and HoraUtil's reader sees the same.
  BbsFolder(folder.path()).mapDrive();
  // The reader takes a drive path, so C: must be mapped to the temporary folder before the open.
  UserFile extension("C:\\");
  ASSERT_TRUE(extension.open(DataFile::modeRead));
  ASSERT_TRUE(extension.read(0));
  EXPECT_STREQ(extension.userName().text(), "Anna Koivu");
  EXPECT_EQ(extension.counter(7), 0x1107);
  // Index 2 is the last-use date, 1 January, as the dates are stored in the order time payback,
  // kbyte payback, last use.
  EXPECT_EQ(extension.accountDate(2).month, 1);
  EXPECT_TRUE(extension.areaSet().test(1000));
  // The same view class serves both files; the layout argument picks the offsets of the extension
  // record instead of those of the user record.
  AccountView account(extension.bytes(), AccountLayout::extensionRecord);
  EXPECT_EQ(account.timeBalance(), 0x1100);
  EXPECT_EQ(account.kbytePaybackDate().month, 5);
  extension.close();
}

// An empty record goes in first, so the checked one starts at byte 200 and the append and the
// record size are tested together.
TEST(RecordViewsTest, CallerLogRecordsLieAtTheirPlacesInTheLog) {
  TempFolder folder;
  std::string path = folder.file(BbsFolder::callerLogFile);
  CallerLogRecord call;
  call.setDate(21, 12, 2026);
  // The call runs over midnight on purpose: from 23:50 to 0:05 must count as 15 minutes, not as a
  // negative time.
  call.setLogin(23, 50);
  call.setLogout(0, 5);
  call.setName("Mikko Laine");
  call.setSpeed(-33600);
  call.setNode(-2);
  call.setFlags(CallerLogLayout::flagHidden | 0x0001);
  ASSERT_TRUE(CallerLogWriter::append(path, CallerLogRecord()));
  ASSERT_TRUE(CallerLogWriter::append(path, call));

  Bytes file = folder.bytes(BbsFolder::callerLogFile);
  ASSERT_EQ(file.size(), 400u);
  const unsigned char *r = file.data() + 200;
  // The year is kept less 1900, so 2026 becomes 126. Each time takes three bytes, and the third
  // stays 0 because the setters were given only hour and minute.
  EXPECT_EQ(slice(r, 0, 9), (Bytes{21, 12, 126, 23, 50, 0, 0, 5, 0}));
  EXPECT_EQ(textAt(r, 9, 88), "Mikko Laine");
  EXPECT_EQ(at32(r, 97), static_cast<std::uint32_t>(-33600));
  EXPECT_EQ(at16(r, 101), 0xFFFE);
  // The hidden flag is 0x0800; together with the low bit that was set it gives 0x0801.
  EXPECT_EQ(at16(r, 115), 0x0801);

  CallerLogRecord read(r);
  EXPECT_EQ(read.fullYear(), 2026);
  EXPECT_EQ(read.minutesOnline(), 15);
  EXPECT_EQ(read.name(), "Mikko Laine");
  EXPECT_EQ(read.speed(), -33600);
  EXPECT_EQ(read.node(), -2);
  EXPECT_TRUE(read.isHidden());
}

// A row takes 28 bytes: four 16-bit numbers and a name of 20. The second row holds the edge
// values: the highest level, -1 kbytes (stored as 0xFFFF) and a name that is too long.
TEST(RecordViewsTest, LevelRowsLieAtTheirPlacesInTheLevelFile) {
  std::vector<LevelFile::Row> rows = {{10, 30, 500, 20, "New caller"},
                                      {0xFFFF, 1440, -1, 0, "A name longer than twenty"}};
  Bytes bytes = LevelFile::toBytes(rows);
  ASSERT_EQ(bytes.size(), 56u);
  const unsigned char *r = bytes.data() + 28;
  EXPECT_EQ(at16(r, 0), 0xFFFF);
  EXPECT_EQ(at16(r, 2), 1440);
  EXPECT_EQ(at16(r, 4), 0xFFFF);
  EXPECT_EQ(at16(r, 6), 0);
  // Only 19 characters fit, since the last of the 20 bytes is kept for the closing zero. The cut
  // falls after the space that follows "than".
  EXPECT_EQ(textAt(r, 8, 20), "A name longer than ");
  // This is the last name byte of the first row, whose short name must be padded with zeros up to
  // the end.
  EXPECT_EQ(bytes[8 + 19], 0);

  LevelTable table(bytes.data(), 2);
  EXPECT_EQ(table.level(1), 0xFFFF);
  EXPECT_EQ(table.dailyKbytes(1), -1);
  EXPECT_EQ(table.dailyKbytes(0), 500);
  std::vector<LevelFile::Row> back = LevelFile::fromBytes(bytes.data(), bytes.size());
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].minutesPerCall, 20);
  // The cut is final: the row read back has the shortened name, not the one given to toBytes().
  EXPECT_EQ(back[1].name, "A name longer than ");
}

TEST(RecordViewsTest, ProtocolRecordsLieAtTheirPlacesInTheProtocolList) {
  Bytes bytes = DemoTexts::protocolList();
  ASSERT_EQ(bytes.size() % 670, 0u);
  // The loop reads five records through raw pointers, so a shorter list has to stop the test here.
  // More records are allowed and are not looked at.
  ASSERT_GE(bytes.size(), 5u * 670);
  struct Case {
    const char *name;
    char key;
    bool offered;
  } cases[] = {{"Zmodem", 'Z', true},
               {"Ymodem", 'Y', true},
               {"Xmodem", 'X', true},
               {"Local copy (console)", 'L', true},
               {"Kermit", 'K', false}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const unsigned char *r = bytes.data() + 670 * i;
    EXPECT_EQ(textAt(r, 0, 50), cases[i].name);
    EXPECT_EQ(r[50], cases[i].key);
    // Compares the whole byte, so no other bit may be set beside 0x02, the one that marks a
    // protocol as offered.
    EXPECT_EQ(r[51], cases[i].offered ? 0x02 : 0x00);
    EXPECT_EQ(r[52], 0) << "the engine comes from the name";
    ProtocolRecord record(r);
    EXPECT_EQ(record.name(), cases[i].name);
    EXPECT_EQ(record.key(), cases[i].key);
    EXPECT_EQ(record.isOffered(), cases[i].offered);
  }
}

} // namespace
