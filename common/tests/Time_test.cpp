/*
 * Pins down Time as an hour, minute and second in three bytes: its layout, conversions,
 * arithmetic, ordering and text patterns. The tests work on values of their own, except the last,
 * which replaces the shared clock source and resets it.
 */
#include "common/Time.h"

#include <gtest/gtest.h>

#include "common/Clock.h"

TEST(Time, IsThreeBytes) {
  EXPECT_EQ(sizeof(Time), 3u);
  const std::uint8_t bytes[3] = {14, 5, 9};
  Time t = Time::load(bytes);
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 9);
  std::uint8_t out[3] = {};
  Time(23, 59, 58).store(out);
  EXPECT_EQ(out[0], 23);
  EXPECT_EQ(out[1], 59);
  EXPECT_EQ(out[2], 58);
}

TEST(Time, Seconds) {
  Time t;
  EXPECT_EQ(t.seconds(), 0);
  t.set(23, 59, 59);
  EXPECT_EQ(t.seconds(), 86399);
  // setSeconds does not wrap at midnight: 90000 / 3600 gives hour 25. Wrapping belongs to add and
  // subtract.
  t.setSeconds(90000);
  EXPECT_EQ(t.hour, 25);
  EXPECT_EQ(t.minute, 0);
  EXPECT_EQ(t.second, 0);
  t.setSeconds(3725);
  EXPECT_EQ(t.hour, 1);
  EXPECT_EQ(t.minute, 2);
  EXPECT_EQ(t.second, 5);
}

TEST(Time, DosTime) {
  Time t;
  // A packed DOS time holds the hour above bit 10, the minute in bits 5 to 10 and the seconds
  // halved, so 29 comes back as 58.
  t.setDosTime(static_cast<std::uint16_t>((21 << 11) | (15 << 5) | 29));
  EXPECT_EQ(t.hour, 21);
  EXPECT_EQ(t.minute, 15);
  EXPECT_EQ(t.second, 58);
}

// 23:00 plus 2:00 is 90000 seconds, less 86400 leaves 3600, or 01:00. Going back, 3600 - 7200 =
// -3600 gains a day and gives 23:00.
TEST(Time, AddAndSubtractStayWithinADay) {
  struct Case {
    Time start, span;
    bool add;
    Time result;
  };
  const Case cases[] = {
      {Time(23, 0, 0), Time(2, 0, 0), true, Time(1, 0, 0)},
      {Time(1, 0, 0), Time(2, 0, 0), false, Time(23, 0, 0)},
      {Time(10, 30, 30), Time(0, 29, 30), true, Time(11, 0, 0)},
      {Time(10, 30, 30), Time(0, 30, 31), false, Time(9, 59, 59)},
      {Time(0, 0, 0), Time(24, 0, 0), true, Time(0, 0, 0)},
  };
  for (const Case &c : cases) {
    Time t = c.start;
    if (c.add) {
      t.add(c.span);
    } else {
      t.subtract(c.span);
    }
    EXPECT_EQ(t.seconds(), c.result.seconds());
  }
}

TEST(Time, Comparison) {
  Time a(10, 0, 0), b(10, 0, 1);
  EXPECT_EQ(Time::difference(b, a), 1);
  // The first time minus the second, signed and not wrapped: 36000 - 43200 = -7200.
  EXPECT_EQ(Time::difference(a, Time(12, 0, 0)), -7200);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(b > a);
  EXPECT_TRUE(a <= a);
  EXPECT_TRUE(a >= a);
  EXPECT_TRUE(a == Time(10, 0, 0));
  EXPECT_TRUE(a != b);
  EXPECT_FALSE(a != a);
}

TEST(Time, FieldsByIndex) {
  Time t(1, 2, 3);
  EXPECT_EQ(t.field(0), 1);
  EXPECT_EQ(t.field(1), 2);
  EXPECT_EQ(t.field(2), 3);
  // Index -1 answers the seconds, just as 2 does.
  EXPECT_EQ(t.field(-1), 3);
  t.field(1) = 40;
  EXPECT_EQ(t.minute, 40);
}

// HH counts 24 hours and hh counts 12, with hour 0 shown as 12. PP writes AM or PM, while AA
// writes nothing before noon and PM after it. Each letter of the mark follows the case of the
// pattern letter in its place, so Pp in the morning gives Aa.
TEST(Time, Format) {
  struct Case {
    Time time;
    const char *pattern;
    const char *text;
  };
  const Case cases[] = {
      {Time(14, 5, 9), "HH:MM", "14:05"},
      {Time(14, 5, 9), "HH:MM:00", "14:05:00"},
      {Time(14, 5, 9), "HH:MM:SS", "14:05:09"},
      {Time(9, 5, 9), "H:MM", "9:05"},
      {Time(0, 30, 0), "hh:MM PP", "12:30 AM"},
      {Time(12, 30, 0), "h:MM pp", "12:30 pm"},
      {Time(9, 15, 0), "h:MMAA", "9:15"},
      {Time(21, 15, 0), "h:MMAA", "9:15PM"},
      {Time(21, 15, 0), "h:MMaa", "9:15pm"},
      {Time(21, 15, 0), "hhPp", "09Pp"},
      {Time(8, 15, 0), "hhPp", "08Aa"},
      {Time(8, 15, 0), "hhAa", "08"},
      {Time(20, 15, 0), "hhAa", "08Pp"},
      // Time tokens keep their letter case; M alone and mm are literals.
      {Time(14, 5, 9), "hh:mm", "02:mm"},
      {Time(14, 5, 9), "M HHH ss", "M HHH ss"},
      {Time(14, 5, 9), "", ""},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(c.time.format(c.pattern).text(), c.text) << c.pattern;
  }
}

TEST(Time, NowComesFromTheClock) {
  setFixedClock({1994, 3, 5, 14, 5, 9});
  Time t;
  t.setNow();
  // Reset before the checks, so that the fixed time does not reach later tests.
  setClockSource(nullptr);
  EXPECT_EQ(t.hour, 14);
  EXPECT_EQ(t.minute, 5);
  EXPECT_EQ(t.second, 9);
}
