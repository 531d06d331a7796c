/*
 * Checks the bankbook record byte by byte, then the edge cases of its name fields and the
 * constructor that stamps date and time. Expected bytes are built by hand instead of through the
 * class, so a setter and getter that share the same wrong offset would still be caught.
 */
#include "common/BankbookRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/Clock.h"

namespace {

TEST(BankbookRecord, LayoutOfAllFields) {
  BankbookRecord record;
  record.setUserName("Anna Berg");
  record.setOtherName("Carl Dahl");
  record.setDate(Date(5, 3, 94));
  record.setTime(Time(14, 7, 9));
  record.setAmount(0x1234);
  record.setType(14);

  std::uint8_t expected[BankbookRecord::size] = {};
  std::memcpy(expected + 0, "Anna Berg", 9);
  std::memcpy(expected + 36, "Carl Dahl", 9);
  // Offsets 72 to 81: day, month, year, then hour, minute, second, then the amount 0x1234 with its
  // low byte first, then the type and a zero.
  const std::uint8_t tail[] = {5, 3, 94, 14, 7, 9, 0x34, 0x12, 14, 0};
  std::memcpy(expected + 72, tail, sizeof tail);
  EXPECT_EQ(std::memcmp(record.bytes(), expected, BankbookRecord::size), 0);

  EXPECT_STREQ(record.userName().text(), "Anna Berg");
  EXPECT_STREQ(record.otherName().text(), "Carl Dahl");
  EXPECT_TRUE(record.date() == Date(5, 3, 94));
  EXPECT_TRUE(record.time() == Time(14, 7, 9));
  EXPECT_EQ(record.amount(), 0x1234);
  EXPECT_EQ(record.type(), 14);
}

TEST(BankbookRecord, NamesKeepAtMost35CharactersAndClearOldBytes) {
  BankbookRecord record;
  std::string longName(50, 'x');
  record.setUserName(longName.c_str());
  // Of 50 characters 35 are kept, which leaves byte 35 for the terminator.
  EXPECT_EQ(std::string(record.userName().text()), std::string(35, 'x'));
  EXPECT_EQ(record.bytes()[35], 0);
  EXPECT_EQ(record.bytes()[36], 0); // otherName untouched
  // A shorter name must also wipe the rest of the longer one before it.
  record.setUserName("Bo");
  EXPECT_STREQ(record.userName().text(), "Bo");
  for (int i = 2; i < 36; ++i)
    EXPECT_EQ(record.bytes()[i], 0) << i;
}

TEST(BankbookRecord, ANameFieldWithoutTerminatorReadsAll36Bytes) {
  BankbookRecord record;
  // Written straight into the buffer, because setUserName() would leave a terminator within the
  // field.
  std::memset(record.bytes(), 'y', 36);
  EXPECT_EQ(std::string(record.userName().text()), std::string(36, 'y'));
}

TEST(BankbookRecord, TransactionConstructorStampsTheClock) {
  // A fixed clock makes the stamped values predictable.
  setFixedClock({2031, 12, 24, 23, 59, 58});
  BankbookRecord record("Anna Berg", nullptr, 30, 10);
  setClockSource(nullptr);
  // The year counts from 1900, so 2031 is 131.
  EXPECT_TRUE(record.date() == Date(24, 12, 131));
  EXPECT_TRUE(record.time() == Time(23, 59, 58));
  // A null other name gives an empty field.
  EXPECT_STREQ(record.otherName().text(), "");
  EXPECT_EQ(record.amount(), 30);
  EXPECT_EQ(record.type(), 10);
  for (int i = 82; i < BankbookRecord::size; ++i)
    EXPECT_EQ(record.bytes()[i], 0) << i;
}

} // namespace
