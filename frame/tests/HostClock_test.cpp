// The clock a host sets for a module through the data block.
#include "frame/HostClock.h"

#include <gtest/gtest.h>

namespace {

// The default hour 0xFFFF is no hour of a day, so a setting made from a date alone leaves the time
// of day open.
HostClockSetting setting(int year, int month, int day, int hour = 0xFFFF, int minute = 0,
                         int second = 0) {
  return HostClockSetting{static_cast<uint16_t>(year),   static_cast<uint16_t>(month),
                          static_cast<uint16_t>(day),    static_cast<uint16_t>(hour),
                          static_cast<uint16_t>(minute), static_cast<uint16_t>(second)};
}

bool same(const LocalTime &a, const LocalTime &b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

class HostClock : public ::testing::Test {
protected:
  // Runs after a failed check too, so no clock leaks into the next test. The order matters:
  // dropping the host's clock puts back the source that was there before it, perhaps a fixed one,
  // and only then does the null source clear that as well.
  void TearDown() override {
    dropHostClock();
    setClockSource(nullptr);
  }
};

TEST_F(HostClock, ADateAndTimeMakeTheClockStandThere) {
  useHostClock(setting(2155, 12, 31, 23, 59, 58));
  EXPECT_TRUE(same(readClock(), {2155, 12, 31, 23, 59, 58}));
  Date today;
  today.setToday();
  // Date takes day, month and years since 1900: 2155 - 1900 = 255. This is the last year a setting
  // may name; 2156 is refused further down.
  EXPECT_TRUE(today == Date(31, 12, 255));
}

int secondsOfDay(const LocalTime &t) {
  return t.hour * 3600 + t.minute * 60 + t.second;
}

TEST_F(HostClock, ADateAloneLetsTheTimeOfDayRunWithTheSystemsClock) {
  setFixedClock({1994, 3, 5, 3, 5, 9}); // what was installed before does not show through
  // The reading under test is taken between two readings of the system's clock, so its time of day
  // must lie between theirs.
  LocalTime before = systemClock();
  useHostClock(setting(2030, 6, 15));
  LocalTime shown = readClock();
  LocalTime after = systemClock();
  EXPECT_EQ(shown.year, 2030);
  EXPECT_EQ(shown.month, 6);
  EXPECT_EQ(shown.day, 15);
  // If midnight falls between the readings, the seconds drop from 86399 to 0 and the bounds mean
  // nothing, so the time is then not compared.
  if (secondsOfDay(before) <= secondsOfDay(after)) { // not across midnight
    EXPECT_GE(secondsOfDay(shown), secondsOfDay(before));
    EXPECT_LE(secondsOfDay(shown), secondsOfDay(after));
  }
}

TEST_F(HostClock, WhatFixesNoDateLeavesTheClockAloneAndTheExitPutsItBack) {
  // Apart from the first two rows, the hour is valid and the date alone is the reason for refusal:
  // a year just past either end of 1900 to 2155, 29 February in a year that is no leap year, and
  // month 13.
  const HostClockSetting none[] = {
      setting(0, 0, 0),
      setting(0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD, 0xABCD), // a host without the field
      setting(2156, 1, 1, 12),
      setting(1899, 12, 31, 12),
      setting(2027, 2, 29, 12),
      setting(2024, 13, 1, 12),
  };
  setFixedClock({1994, 3, 5, 14, 5, 9});
  for (const HostClockSetting &s : none) {
    useHostClock(s);
    EXPECT_TRUE(same(readClock(), {1994, 3, 5, 14, 5, 9})) << s.year << "-" << s.month;
  }
  // The counterpart of the 2027 row: 2028 is a leap year, so its 29 February is accepted.
  useHostClock(setting(2028, 2, 29, 8, 0, 1));
  EXPECT_TRUE(same(readClock(), {2028, 2, 29, 8, 0, 1}));
  // A second run gets its own setting, and the exit puts back the clock from before the first.
  useHostClock(setting(2001, 1, 2, 3, 4, 5));
  EXPECT_TRUE(same(readClock(), {2001, 1, 2, 3, 4, 5}));
  // One drop undoes both settings, so the second use must not save the first one's clock as the
  // one to restore.
  dropHostClock();
  EXPECT_TRUE(same(readClock(), {1994, 3, 5, 14, 5, 9}));
}

} // namespace
