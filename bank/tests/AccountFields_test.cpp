/*
 * Pins down the byte layout that AccountFields reads and writes, in the full user record and in
 * the extension record. The tests set values through the accessors and look at the raw bytes, or
 * plant bytes and read them back, so a shifted offset or a swapped field shows up. The last test
 * covers what the two clearing methods leave alone.
 */
#include "bank/AccountFields.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CounterCase {
  AccountCounter counter;
  int userOffset;
  int extensionOffset;
};

// In both layouts the counters lie two bytes apart in the same order; only the starting offset
// differs.
const CounterCase counterCases[] = {
    {AccountCounter::timeBalance, 0x384, 0x89},
    {AccountCounter::kbyteBalance, 0x386, 0x8B},
    {AccountCounter::timeWithdrawnToday, 0x388, 0x8D},
    {AccountCounter::kbytesWithdrawnToday, 0x38A, 0x8F},
    {AccountCounter::timeDepositedToday, 0x38C, 0x91},
    {AccountCounter::kbytesDepositedToday, 0x38E, 0x93},
    {AccountCounter::timeBorrowed, 0x390, 0x95},
    {AccountCounter::kbytesBorrowed, 0x392, 0x97},
};

TEST(AccountFields, CountersAreLittleEndianAtTheirOffsetsInBothLayouts) {
  for (const CounterCase &c : counterCases) {
    for (AccountLayout layout : {AccountLayout::userRecord, AccountLayout::extensionRecord}) {
      // The filler equals neither byte of 0xBEEF, so both written bytes count as changed and a
      // stray write of another value raises the count above 2.
      std::vector<std::uint8_t> record(1331, 0xEE);
      int offset = layout == AccountLayout::userRecord ? c.userOffset : c.extensionOffset;
      AccountFields fields(record.data(), layout);
      fields.setCounter(c.counter, 0xBEEF);
      EXPECT_EQ(record[offset], 0xEF);
      EXPECT_EQ(record[offset + 1], 0xBE);
      // Nothing else was touched.
      int changed = 0;
      for (std::uint8_t b : record)
        changed += b != 0xEE;
      EXPECT_EQ(changed, 2);
      // Bytes planted by hand test the getter on its own; a setter and getter that swapped the
      // bytes alike would otherwise agree with each other.
      record[offset] = 0x34;
      record[offset + 1] = 0x12;
      EXPECT_EQ(fields.counter(c.counter), 0x1234);
    }
  }
}

TEST(AccountFields, NamedAccessorsMatchTheCounterTable) {
  std::vector<std::uint8_t> record(1331, 0);
  AccountFields fields(record.data());
  fields.setTimeBalance(1);
  fields.setKbyteBalance(2);
  fields.setTimeWithdrawnToday(3);
  fields.setKbytesWithdrawnToday(4);
  fields.setTimeDepositedToday(5);
  fields.setKbytesDepositedToday(6);
  fields.setTimeBorrowed(7);
  fields.setKbytesBorrowed(8);
  // Each accessor wrote its own number, so the low bytes run from 1 to 8 in table order: i = 6
  // looks at 0x390 and expects the 7 of timeBorrowed.
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(record[0x384 + 2 * i], i + 1) << i;
  EXPECT_EQ(fields.timeBalance(), 1);
  EXPECT_EQ(fields.kbyteBalance(), 2);
  EXPECT_EQ(fields.timeWithdrawnToday(), 3);
  EXPECT_EQ(fields.kbytesWithdrawnToday(), 4);
  EXPECT_EQ(fields.timeDepositedToday(), 5);
  EXPECT_EQ(fields.kbytesDepositedToday(), 6);
  EXPECT_EQ(fields.timeBorrowed(), 7);
  EXPECT_EQ(fields.kbytesBorrowed(), 8);
}

TEST(AccountFields, DatesAreThreeBytesAtTheirOffsets) {
  struct DateCase {
    AccountLayout layout;
    // The order differs by layout: the last-used date comes before the payback dates in the user
    // record and after them in the extension record.
    int lastUsed, timePayback, kbytePayback;
  } cases[] = {{AccountLayout::userRecord, 0x394, 0x3A3, 0x3A6},
               {AccountLayout::extensionRecord, 0x9F, 0x99, 0x9C}};
  for (const DateCase &c : cases) {
    std::vector<std::uint8_t> record(1331, 0);
    AccountFields fields(record.data(), c.layout);
    // No number is repeated within a position across the three dates, so a mix-up between fields
    // cannot pass.
    fields.setLastUsedDate(Date(5, 3, 94));
    fields.setTimePaybackDate(Date(6, 4, 95));
    fields.setKbytePaybackDate(Date(7, 5, 96));
    EXPECT_EQ(record[c.lastUsed], 5);
    EXPECT_EQ(record[c.lastUsed + 1], 3);
    EXPECT_EQ(record[c.lastUsed + 2], 94);
    EXPECT_EQ(record[c.timePayback], 6);
    EXPECT_EQ(record[c.timePayback + 2], 95);
    EXPECT_EQ(record[c.kbytePayback + 1], 5);
    EXPECT_EQ(record[c.kbytePayback + 2], 96);
    EXPECT_TRUE(fields.lastUsedDate() == Date(5, 3, 94));
    EXPECT_TRUE(fields.timePaybackDate() == Date(6, 4, 95));
    EXPECT_TRUE(fields.kbytePaybackDate() == Date(7, 5, 96));
  }
}

TEST(AccountFields, DailyResetClearsOnlyTheFourTodayCounters) {
  std::vector<std::uint8_t> record(1331, 0);
  AccountFields fields(record.data());
  // Each counter holds 100 plus its index, which makes the survivors recognisable: 100 and 101 are
  // the balances, 106 and 107 the debts.
  for (int i = 0; i < accountCounterCount; ++i)
    fields.setCounter(static_cast<AccountCounter>(i), static_cast<std::uint16_t>(100 + i));
  fields.setLastUsedDate(Date(1, 2, 93));
  fields.clearTodayCounters();
  EXPECT_EQ(fields.timeBalance(), 100);
  EXPECT_EQ(fields.kbyteBalance(), 101);
  EXPECT_EQ(fields.timeWithdrawnToday(), 0);
  EXPECT_EQ(fields.kbytesWithdrawnToday(), 0);
  EXPECT_EQ(fields.timeDepositedToday(), 0);
  EXPECT_EQ(fields.kbytesDepositedToday(), 0);
  EXPECT_EQ(fields.timeBorrowed(), 106);
  EXPECT_EQ(fields.kbytesBorrowed(), 107);
  EXPECT_TRUE(fields.lastUsedDate() == Date(1, 2, 93));
  // Clearing everything zeroes the whole counter block, balances and debts included, yet still
  // keeps the last-used date.
  fields.clearCounters();
  for (int i = 0; i < accountCounterBytes; ++i)
    EXPECT_EQ(record[0x384 + i], 0);
  EXPECT_TRUE(fields.lastUsedDate() == Date(1, 2, 93));
}

} // namespace
