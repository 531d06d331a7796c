/*
 * Checks the three-way merge of a user record: the disk's copy, the copy this session read and the
 * copy it changed. Each test fills these three, calls UserMerge::apply and looks at the result.
 * Counters add the session's difference to the disk's value; other bytes take the session's value
 * only where it differs from what was read.
 */
#include "host/storage/users/UserMerge.h"

#include <gtest/gtest.h>

#include "common/LittleEndian.h"

namespace {

// Offsets into the raw record. Only this one is compared with UserLayout below.
constexpr int kbytesToday = 0x374;
constexpr int kbyteBalance = 0x386;
constexpr int timeBorrowed = 0x390;

std::uint16_t at16(const BbsUser &user, int offset) {
  return LittleEndian::loadUInt16(user.data() + offset);
}
void set16(BbsUser &user, int offset, std::uint16_t value) {
  LittleEndian::storeUInt16(user.data() + offset, value);
}

TEST(UserMergeTest, CountersAddUpInTheirOwnWidth) {
  struct Case {
    int offset;
    // expected is disk + (changed - asRead) modulo 65536: 150 + (120 - 100) = 170, and 65530 + 11
    // wraps to 5.
    std::uint16_t disk, asRead, changed, expected;
  } cases[] = {
      {kbyteBalance, 150, 100, 120, 170}, // both sides added
      {kbyteBalance, 50, 100, 90, 40},    // both took some away
      {timeBorrowed, 65530, 65530, 5, 5}, // a 16-bit counter wraps like the bank's
      {timeBorrowed, 10, 65530, 5, 21},   // 10 + (5 - 65530) mod 65536
  };
  for (const Case &c : cases) {
    BbsUser disk, asRead, changed;
    set16(disk, c.offset, c.disk);
    set16(asRead, c.offset, c.asRead);
    set16(changed, c.offset, c.changed);
    BbsUser merged = UserMerge::apply(disk, asRead, changed);
    EXPECT_EQ(at16(merged, c.offset), c.expected) << c.offset << " " << c.disk;
  }
}

TEST(UserMergeTest, KbytesTodayIsASigned32BitCounter) {
  BbsUser disk, asRead, changed;
  // The session's difference is -200 - 100 = -300, so the disk's 500 becomes 200.
  disk.setKbytesToday(500); // another node recorded a download
  asRead.setKbytesToday(100);
  changed.setKbytesToday(-200); // the bank gave back 300 kbytes of room
  EXPECT_EQ(UserMerge::apply(disk, asRead, changed).kbytesToday(), 200);
  EXPECT_EQ(kbytesToday, UserLayout::kbytesToday.offset);
}

TEST(UserMergeTest, ChangedBytesWinAndUntouchedBytesKeepTheDisk) {
  BbsUser asRead;
  asRead.setName("Anna Koivu");
  asRead.setLevel(20);
  asRead.setLocation("Oulu");
  BbsUser disk = asRead;
  disk.setLocation("Kemi"); // changed elsewhere only
  disk.setLevel(30);        // changed on both sides: this session wins
  BbsUser changed = asRead;
  changed.setLevel(40);
  changed.setTerminalFlags(BbsUser::terminalAnsi);
  BbsUser merged = UserMerge::apply(disk, asRead, changed);
  EXPECT_EQ(merged.name(), "Anna Koivu");
  EXPECT_EQ(merged.location(), "Kemi");
  EXPECT_EQ(merged.level(), 40);
  EXPECT_EQ(merged.terminalFlags(), BbsUser::terminalAnsi);
  // A session that changed nothing must give back the disk's record whole, level 30 included.
  EXPECT_EQ(UserMerge::apply(disk, asRead, asRead), disk);
}

} // namespace
