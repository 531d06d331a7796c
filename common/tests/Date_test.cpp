/*
 * Checks the three-byte Date against fixed cases and against the calendar of the standard library.
 * A date is held as day, month and year since 1900, and it converts to and from a running day
 * number, on which date arithmetic is based. The two reference functions compute the day and week
 * numbers independently, so one long loop can compare each day from 1900 to 2155. Tests that need
 * the current date replace the global clock source, and their fixture puts it back.
 */
#include "common/Date.h"

#include <chrono>

#include <gtest/gtest.h>

#include "common/Clock.h"

namespace {

namespace chr = std::chrono;

// Day number of a calendar date by the standard library's calendar, as an
// independent reference: 1 January 1970 is day 719163.
DayNumber referenceDayNumber(int fullYear, int month, int day) {
  chr::sys_days days = chr::year_month_day{chr::year{fullYear}, chr::month{unsigned(month)},
                                           chr::day{unsigned(day)}};
  // The library counts from 1 January 1970 as 0, so adding 719163 moves it to the scale of
  // DayNumber, where 1 January of year 1 is day 1.
  return static_cast<DayNumber>(days.time_since_epoch().count() + 719163);
}

// The week number the system uses: ISO 8601, except that late-December days
// that ISO puts into week 1 of the next year keep counting their own year.
int referenceWeekNumber(chr::sys_days days) {
  // A week belongs to the year of its Thursday. For Friday 1 January 1999 the Thursday is 31
  // December 1998, 364 days after 1 January 1998, which gives 364 / 7 + 1 = 53.
  auto isoWeek = [](chr::sys_days d) {
    int weekday = static_cast<int>(chr::weekday{d}.iso_encoding()) - 1; // 0 = Monday
    chr::sys_days thursday = d + chr::days{3 - weekday};
    chr::year_month_day ymd{thursday};
    chr::sys_days january1 = chr::year_month_day{ymd.year(), chr::January, chr::day{1}};
    return static_cast<int>((thursday - january1).count() / 7 + 1);
  };
  chr::year_month_day ymd{days};
  int week = isoWeek(days);
  // Monday 29 December 1997 is in ISO week 1 of 1998. The day a week earlier is in week 52, so the
  // result is 52 + 1 = 53.
  if (ymd.month() == chr::December && week == 1) {
    week = isoWeek(days - chr::days{7}) + 1;
  }
  return week;
}

class FixedClockTest : public ::testing::Test {
protected:
  // The clock source is global, so a fixed time left behind would reach later tests. TearDown also
  // runs after a failed assertion.
  void TearDown() override { setClockSource(nullptr); }
};

} // namespace

TEST(Date, IsThreeBytes) {
  EXPECT_EQ(sizeof(Date), 3u);
  // The stored order is day, month, year, with the year as an offset from 1900: 94 is 1994.
  const std::uint8_t bytes[3] = {5, 3, 94};
  Date d = Date::load(bytes);
  EXPECT_EQ(d.day, 5);
  EXPECT_EQ(d.month, 3);
  EXPECT_EQ(d.year, 94);
  std::uint8_t out[3] = {};
  Date(31, 12, 127).store(out);
  EXPECT_EQ(out[0], 31);
  EXPECT_EQ(out[1], 12);
  EXPECT_EQ(out[2], 127);
}

TEST(Date, KnownDayNumbers) {
  // The weekday counts from 0 for Monday to 6 for Sunday.
  struct Case {
    int day, month, year;
    DayNumber number;
    int weekDay;
  };
  const Case cases[] = {
      {1, 1, 0, 693596, 0},    // Monday 1 January 1900
      {1, 1, 94, 727929, 5},   // Saturday 1 January 1994
      {1, 1, 100, 730120, 5},  // Saturday 1 January 2000
      {29, 2, 100, 730179, 1}, // Tuesday 29 February 2000
      {31, 12, 127, 740346, 4},
  };
  for (const Case &c : cases) {
    Date d(c.day, c.month, c.year);
    EXPECT_EQ(d.dayNumber(), c.number);
    EXPECT_EQ(d.weekDay(), c.weekDay);
    // The number alone must rebuild all three fields, so the conversion is checked in both
    // directions.
    Date back;
    back.setDayNumber(c.number);
    EXPECT_EQ(back.day, c.day);
    EXPECT_EQ(back.month, c.month);
    EXPECT_EQ(back.year, c.year);
  }
}

// The year byte is unsigned: dates run on past 2027 up to 31 December 2155.
TEST(Date, EveryDayFrom1900To2155) {
  const DayNumber first = Date(1, 1, 0).dayNumber();
  const DayNumber last = Date(31, 12, 255).dayNumber();
  chr::sys_days reference = chr::year_month_day{chr::year{1900}, chr::January, chr::day{1}};
  // The day number and the library date advance together, one day at a time, so a gap or repeat in
  // the numbering shows at once. ASSERT stops at the first mismatch instead of reporting thousands
  // of days.
  for (DayNumber n = first; n <= last; ++n, reference += chr::days{1}) {
    chr::year_month_day ymd{reference};
    int fullYear = static_cast<int>(ymd.year());
    Date d(n);
    ASSERT_EQ(d.day, static_cast<int>(unsigned(ymd.day()))) << n;
    ASSERT_EQ(d.month, static_cast<int>(unsigned(ymd.month()))) << n;
    ASSERT_EQ(d.year, fullYear - 1900) << n;
    ASSERT_TRUE(d.isValid()) << n;
    ASSERT_EQ(d.dayNumber(), n);
    ASSERT_EQ(referenceDayNumber(fullYear, d.month, d.day), n);
    ASSERT_EQ(d.weekDay(), static_cast<int>(chr::weekday{reference}.iso_encoding()) - 1);
    ASSERT_EQ(d.weekNumber(), referenceWeekNumber(reference)) << n;
    ASSERT_EQ(d.dayOfYear(),
              (reference - chr::sys_days{ymd.year() / chr::January / 1}).count() + 1);
  }
}

TEST(Date, WeekNumbers) {
  struct Case {
    int day, month, year, week;
  };
  const Case cases[] = {
      {1, 1, 99, 53},   // Friday, the week of 31 December 1998
      {4, 1, 99, 1},    // Monday
      {29, 12, 97, 53}, // Monday; stays in its own year
      {31, 12, 97, 53}, {1, 1, 97, 1},   {31, 12, 98, 53},
      {1, 1, 0, 1},     {2, 1, 100, 52}, {3, 1, 100, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Date(c.day, c.month, c.year).weekNumber(), c.week)
        << c.day << "." << c.month << "." << 1900 + c.year;
  }
  // 1998 begins and ends on a Thursday and so has 53 weeks; 1999 has 52. The optional argument is
  // an offset from 1900 that replaces the date's own year.
  EXPECT_EQ(Date(5, 5, 98).weeksInYear(), 53);
  EXPECT_EQ(Date(5, 5, 98).weeksInYear(99), 52);
}

// The cases include the century rule: 29 February exists in 2000 (100) but not in 1900 (0) or 2100
// (200). A date of all zeros is the empty date and is not valid.
TEST(Date, Validity) {
  struct Case {
    int day, month, year;
    bool valid;
  };
  const Case cases[] = {
      {0, 0, 0, false},   {29, 2, 100, true},  {29, 2, 0, false},   {28, 2, 0, true},
      {31, 4, 94, false}, {30, 4, 94, true},   {0, 1, 94, false},   {1, 13, 94, false},
      {1, 0, 94, false},  {1, 1, 127, true},   {31, 12, 127, true}, {1, 1, 128, true},
      {29, 2, 128, true}, {29, 2, 200, false}, {31, 12, 255, true}, {29, 2, 96, true},
      {29, 2, 97, false}, {32, 1, 94, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Date(c.day, c.month, c.year).isValid(), c.valid)
        << c.day << "." << c.month << "." << c.year;
  }
  EXPECT_FALSE(Date().isValid());
  // The stored byte of 2028 is 128 and of 2155 is 255: the same three bytes as before.
  std::uint8_t bytes[3] = {};
  Date turn;
  turn.set(1, 1, 2028);
  turn.store(bytes);
  EXPECT_EQ(bytes[2], 128);
  Date back = Date::load(bytes);
  EXPECT_TRUE(back.isValid());
  EXPECT_STREQ(back.format("DD MMM CCYY").text(), "01 Jan 2028");
  Date last(31, 12, 127);
  last.setDayNumber(last.dayNumber() + 1);
  EXPECT_TRUE(last == Date(1, 1, 128));
  // The year byte has to compare as unsigned; read as signed, 128 would be -128 and 2028 would
  // sort before 2027.
  EXPECT_TRUE(Date(31, 12, 127) < Date(1, 1, 128));
}

TEST(Date, MonthAndYearLengths) {
  // The argument is a month; the leap-year rule still uses the date's own year.
  EXPECT_EQ(Date(1, 1, 100).daysInMonth(2), 29);
  EXPECT_EQ(Date(1, 1, 0).daysInMonth(2), 28);
  EXPECT_EQ(Date(1, 4, 94).daysInMonth(), 30);
  EXPECT_EQ(Date(1, 12, 94).daysInMonth(), 31);
  EXPECT_EQ(Date(1, 1, 94).daysInYear(), 365);
  EXPECT_EQ(Date(1, 1, 94).daysInYear(96), 366);
  EXPECT_EQ(Date(1, 1, 100).daysInYear(), 366);
  EXPECT_TRUE(Date(1, 1, 100).isLeapYear());
  EXPECT_FALSE(Date(1, 1, 0).isLeapYear());
  EXPECT_EQ(Date(31, 12, 100).dayOfYear(), 366);
  // 31 days of January and 28 of February put 1 March on day 60.
  EXPECT_EQ(Date(1, 3, 94).dayOfYear(), 60);
}

// Both year forms end in the same stored byte: 94 and 1994 give 94, and 2001 gives 101. The
// constructor call below passes the offset.
TEST(Date, SetTakesFullYearsOrOffsets) {
  Date a, b, c;
  a.set(5, 3, 94);
  b.set(5, 3, 1994);
  c.set(5, 3, 2001);
  EXPECT_TRUE(a == b);
  EXPECT_EQ(b.year, 94);
  EXPECT_EQ(c.year, 101);
  Date d(5, 3, 2001 - 1900);
  EXPECT_TRUE(d == c);
}

TEST(Date, DosDate) {
  Date d;
  // The packed DOS date holds years since 1980 from bit 9, the month from bit 5 and the day in the
  // low five bits. Here 20 means 2000, stored as 100.
  d.setDosDate(static_cast<std::uint16_t>((20 << 9) | (2 << 5) | 29)); // 29 February 2000
  EXPECT_EQ(d.day, 29);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.year, 100);
  d.setDosDate(static_cast<std::uint16_t>((14 << 9) | (3 << 5) | 5)); // 5 March 1994
  EXPECT_TRUE(d == Date(5, 3, 94));
}

TEST(Date, FieldsByIndex) {
  Date d(5, 3, 94);
  EXPECT_EQ(d.field(0), 5);
  EXPECT_EQ(d.field(1), 3);
  EXPECT_EQ(d.field(2), 94);
  // An index past the last field, such as 7, gives the year as well.
  EXPECT_EQ(d.field(7), 94);
  // The result is a reference into the date, so assigning to it changes the day.
  d.field(0) = 9;
  EXPECT_EQ(d.day, 9);
}

TEST(Date, Comparison) {
  Date a(5, 3, 94), b(6, 3, 94), c(1, 4, 94), e(1, 1, 95);
  EXPECT_EQ(Date::compare(a, b), -1);
  EXPECT_EQ(Date::compare(c, a), 1);
  EXPECT_EQ(Date::compare(a, e), -1);
  // The result is the difference of the first field that differs, looking at year, month and day
  // in turn: 90 - 94 = -4. Callers may rely on its sign, not on it being -1 or 1.
  EXPECT_EQ(Date::compare(Date(31, 12, 90), Date(1, 1, 94)), -4);
  EXPECT_EQ(Date::compare(a, Date(5, 3, 94)), 0);
  EXPECT_TRUE(a < b);
  EXPECT_TRUE(e > c);
  EXPECT_TRUE(a <= a);
  EXPECT_TRUE(a >= a);
  EXPECT_FALSE(a == b);
  // This operator returns the comparison value and not a bool: zero means equal.
  EXPECT_EQ(a != b, -1);
  EXPECT_EQ(a != Date(5, 3, 94), 0);
}

TEST(Date, DaysBetweenIs16Bit) {
  // The second date is subtracted from the first, so swapping them changes the sign.
  EXPECT_EQ(Date::daysBetween(Date(1, 3, 100), Date(1, 2, 100)), 29);
  EXPECT_EQ(Date::daysBetween(Date(1, 2, 100), Date(1, 3, 100)), -29);
  // 46750 days apart: wraps to 46750 - 65536.
  EXPECT_EQ(Date::daysBetween(Date(31, 12, 127), Date(1, 1, 0)), 46750 - 65536);
  Date later;
  // Adding days goes through the day number, which carries over month and year ends.
  later.setDayNumber(Date(25, 12, 99).dayNumber() + 10);
  EXPECT_TRUE(later == Date(4, 1, 100));
}

// Only completed years count: from 6 March 1970 to 5 March 1994 the last year lacks a day, which
// gives 23.
TEST(Date, YearsBetween) {
  struct Case {
    Date a, b;
    int years;
  };
  const Case cases[] = {
      {Date(5, 3, 94), Date(5, 3, 70), 24},  {Date(5, 3, 94), Date(6, 3, 70), 23},
      {Date(4, 3, 94), Date(5, 3, 70), 23},  {Date(1, 1, 94), Date(31, 12, 93), 0},
      {Date(31, 12, 94), Date(1, 1, 94), 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(Date::yearsBetween(c.a, c.b), c.years);
  }
}

TEST(Date, Format) {
  // A run of one letter is replaced only if its length is known, otherwise it is copied: "YYYY",
  // "DDD" and a single "Y" stay. Upper and lower case form separate runs, so "Dd" is the day
  // twice, "55".
  struct Case {
    Date date;
    const char *pattern;
    const char *text;
  };
  const Case cases[] = {
      {Date(1, 1, 100), "WWWW, DD MMMM CCYY", "Saturday, 01 January 2000"},
      {Date(5, 3, 94), "DD MMM", "05 Mar"},
      {Date(5, 3, 94), "dd mmm", "05 Mar"},
      {Date(5, 3, 94), "MM-DD-YY", "03-05-94"},
      {Date(5, 3, 94), "MM-DD-CCYY", "03-05-1994"},
      {Date(5, 3, 101), "CCYY", "2001"},
      {Date(5, 3, 94), "YYYY", "YYYY"},
      {Date(5, 3, 94), "D.M.Y W", "5.3.Y W"},
      {Date(5, 3, 94), "Dd", "55"},
      {Date(5, 3, 94), "WW WWW", "Sa Sat"},
      {Date(15, 11, 94), "D/M/YY", "15/11/94"},
      {Date(15, 9, 94), "MMMM", "September"},
      {Date(5, 3, 94), "", ""},
      {Date(5, 3, 94), "DDD", "DDD"},
  };
  for (const Case &c : cases) {
    EXPECT_STREQ(c.date.format(c.pattern).text(), c.text) << c.pattern;
  }
  // An invalid month has no name.
  EXPECT_STREQ(Date().format("MMM|MM").text(), "|00");
}

TEST_F(FixedClockTest, TodayComesFromTheClock) {
  setFixedClock({1994, 3, 5, 14, 5, 9});
  // The argument -1 asks for the current date, taken from the clock source set above.
  Date today(-1);
  EXPECT_TRUE(today == Date(5, 3, 94));
  Date d(1, 1, 0);
  d.setToday();
  EXPECT_TRUE(d == Date(5, 3, 94));
  setFixedClock({2027, 12, 31, 23, 59, 59});
  d.setToday();
  EXPECT_TRUE(d == Date(31, 12, 127));
  // The full year 1900 is the year 1900, not an offset of 1900.
  setFixedClock({1900, 1, 1, 0, 0, 0});
  d.setToday();
  EXPECT_TRUE(d == Date(1, 1, 0));
  setFixedClock({2155, 12, 31, 0, 0, 0});
  d.setToday();
  EXPECT_TRUE(d == Date(31, 12, 255));
}

TEST_F(FixedClockTest, SystemClockIsRestored) {
  setFixedClock({1994, 3, 5, 14, 5, 9});
  // Passing null selects the system clock and returns the source used until now, here the fixed
  // one, hence not null.
  ClockSource previous = setClockSource(nullptr);
  EXPECT_NE(previous, nullptr);
  Date d(-1);
  LocalTime now = systemClock();
  EXPECT_EQ(d.year, now.year - 1900);
  EXPECT_TRUE(d.isValid());
}
