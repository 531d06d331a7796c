#include "usegraph/UsageStatistics.h"

#include <gtest/gtest.h>

#include "usegraph/tests/CallerLogBuilder.h"

namespace {

// Tuesday 15 March 1994, week 11.
const Date today(15, 3, 94);

UsageStatistics run(GraphKind kind, int16_t dayLimit, const std::vector<TestCall> &calls,
                    const Date &on = today) {
  UsageStatistics statistics(kind, dayLimit, on);
  for (const TestCall &call : calls)
    EXPECT_TRUE(statistics.add(makeCall(call)));
  statistics.finish();
  return statistics;
}

TEST(UsageStatisticsTest, SpeedClassesArePercentOfCountedCalls) {
  UsageStatistics s = run(GraphKind::Speed, 0,
                          {{daysBefore(today, 3), 10, 0, 10, 5, 2400},
                           {daysBefore(today, 1), 10, 0, 10, 5, 4800},
                           {daysBefore(today, 7), 10, 0, 10, 5, 28800},
                           {today, 10, 0, 10, 5, 0}}); // speed 0: not counted
  EXPECT_EQ(s.countedCalls(), 3);
  EXPECT_EQ(s.largestDistance(), 7);
  const int32_t expected[7] = {0, 33, 0, 0, 0, 0, 66};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(s.value(i), expected[i]) << "class " << i;
}

TEST(UsageStatisticsTest, SpeedClassesMatchExactly) {
  struct Case {
    int32_t bps;
    int speedClass;
  } cases[] = {{1200, 0},  {2400, 1}, {9600, 2}, {14400, 3}, {16800, 4},
               {19200, 5}, {300, 6},  {2401, 6}, {-2400, 6}, {33600, 6}};
  for (const Case &c : cases)
    EXPECT_EQ(UsageStatistics::speedClass(c.bps), c.speedClass) << c.bps;
}

TEST(UsageStatisticsTest, DayLimitFiltersSpeedAndHourlyButFutureDatesPass) {
  std::vector<TestCall> calls = {{daysBefore(today, 3), 10, 0, 10, 30, 9600},
                                 {daysBefore(today, 12), 10, 0, 10, 30, 9600},
                                 {daysBefore(today, -4), 10, 0, 10, 30, 9600}}; // after today
  for (GraphKind kind : {GraphKind::Speed, GraphKind::Hourly}) {
    EXPECT_EQ(run(kind, 5, calls).countedCalls(), 2);
    EXPECT_EQ(run(kind, 5, calls).largestDistance(), 3);
    EXPECT_EQ(run(kind, 0, calls).countedCalls(), 3);
    EXPECT_EQ(run(kind, 0, calls).largestDistance(), 12);
  }
  // LastDays, Weekly and AvgSpeed leave the call after today out.
  for (GraphKind kind : {GraphKind::LastDays, GraphKind::Weekly, GraphKind::AvgSpeed})
    EXPECT_EQ(run(kind, 0, calls).countedCalls(), 2) << graphKindName(kind);
}

TEST(UsageStatisticsTest, LastDaysCoversTwentyFourDaysWhateverTheLimit) {
  std::vector<TestCall> calls = {{today, 8, 0, 10, 24, 2400},                 // 144 minutes
                                 {daysBefore(today, 1), 23, 50, 0, 10, 2400}, // 20 minutes
                                 {daysBefore(today, 23), 0, 0, 14, 24, 2400}, // 864 minutes
                                 {daysBefore(today, 24), 0, 0, 12, 0, 2400}};
  UsageStatistics s = run(GraphKind::LastDays, 60, calls);
  EXPECT_EQ(s.countedCalls(), 3);
  EXPECT_EQ(s.largestDistance(), 23);
  EXPECT_EQ(s.value(23), 10); // 144 * 10 / 144
  EXPECT_EQ(s.value(22), 1);  // 20 * 10 / 144
  EXPECT_EQ(s.value(0), 60);  // 864 * 10 / 144
  for (int i = 1; i < 22; ++i)
    EXPECT_EQ(s.value(i), 0);
}

TEST(UsageStatisticsTest, HourlyPutsACallIntoItsLoginHour) {
  // 23:50 to 00:10 is 20 minutes, all in the 23:00 column; 06:15 is column 0, 05:59 column 23.
  UsageStatistics s = run(GraphKind::Hourly, 0,
                          {{daysBefore(today, 1), 23, 50, 0, 10, 2400},
                           {daysBefore(today, 1), 6, 15, 7, 15, 2400},
                           {daysBefore(today, 1), 5, 59, 6, 29, 2400}});
  EXPECT_EQ(s.largestDistance(), 1);
  EXPECT_EQ(s.value(17), 20 * 10 / 6);
  EXPECT_EQ(s.value(0), 60 * 10 / 6);
  EXPECT_EQ(s.value(23), 30 * 10 / 6);
}

TEST(UsageStatisticsTest, HourlyPercentIsOfTheHoursOfTheLargestDistance) {
  std::vector<TestCall> calls;
  for (int i = 0; i < 25; ++i)
    calls.push_back({daysBefore(today, i % 11), 12, 0, 12, 30, 9600});
  UsageStatistics s = run(GraphKind::Hourly, 0, calls);
  EXPECT_EQ(s.largestDistance(), 10);
  EXPECT_EQ(s.countedCalls(), 25);
  EXPECT_EQ(s.value(6), 25 * 30 * 10 / (6 * 10)); // 125: percent of 10 hours at 12:00
}

TEST(UsageStatisticsTest, WeeksOfLastYearSitLeftOfThisYears) {
  // Tuesday 10 January 1995 lies in week 2; 1994 has 52 weeks.
  const Date january(10, 1, 95);
  UsageStatistics probe(GraphKind::Weekly, 0, january);
  EXPECT_EQ(probe.weekDistance(january), 0);
  EXPECT_EQ(probe.weekDistance(Date(3, 1, 95)), 1);   // week 1
  EXPECT_EQ(probe.weekDistance(Date(1, 1, 95)), 2);   // Sunday: week 52 of 1994
  EXPECT_EQ(probe.weekDistance(Date(28, 12, 94)), 2); // week 52
  EXPECT_EQ(probe.weekDistance(Date(20, 12, 94)), 3); // week 51

  UsageStatistics s = run(GraphKind::Weekly, 0,
                          {{Date(28, 12, 94), 10, 0, 11, 40, 2400}, // 100 minutes
                           {Date(3, 1, 95), 10, 0, 13, 0, 2400},    // 180 minutes
                           {Date(9, 1, 95), 0, 0, 16, 48, 2400}},   // 1008 minutes
                          january);
  EXPECT_EQ(s.largestDistance(), 2);
  EXPECT_EQ(s.value(21), 100 * 10 / 1008);
  EXPECT_EQ(s.value(22), 180 * 10 / 1008);
  EXPECT_EQ(s.value(23), 10);
}

TEST(UsageStatisticsTest, WeeklyLooksAtMostTwoHundredDaysBack) {
  UsageStatistics s = run(GraphKind::Weekly, 0,
                          {{daysBefore(today, 200), 10, 0, 10, 10, 2400},
                           {daysBefore(today, 201), 10, 0, 10, 10, 2400},
                           {daysBefore(today, 364), 10, 0, 10, 10, 2400}});
  // 200 days are 29 weeks, outside the 24 columns. 364 days back is week 11 of 1993, the week
  // number of today: only the day limit keeps it out of this week's column.
  EXPECT_EQ(s.countedCalls(), 0);
  EXPECT_EQ(s.largestDistance(), 0);
}

TEST(UsageStatisticsTest, AvgSpeedAveragesEachWeekInHundredsOfBps) {
  UsageStatistics s = run(GraphKind::AvgSpeed, 0,
                          {{today, 10, 0, 10, 5, 28800},
                           {daysBefore(today, 1), 10, 0, 10, 5, 14400},
                           {daysBefore(today, 14), 10, 0, 10, 5, 2400},
                           {daysBefore(today, 364), 10, 0, 10, 5, 9600}}); // a year ago
  EXPECT_EQ(s.countedCalls(), 3);
  EXPECT_EQ(s.largestDistance(), 2);
  EXPECT_EQ(s.value(23), (288 + 144) / 2);
  EXPECT_EQ(s.value(21), 24);
  EXPECT_EQ(s.value(22), 0);
}

TEST(UsageStatisticsTest, CorruptRecordsAreRefusedEvenWithSpeedZero) {
  struct Case {
    int day, month, year, loginHour;
    bool valid;
  } cases[] = {
      {15, 3, 94, 23, true},   {15, 3, 94, 24, false},  {30, 2, 94, 10, false},
      {29, 2, 96, 10, true},   {0, 3, 94, 10, false},   {15, 0, 94, 10, false},
      {15, 13, 94, 10, false}, {29, 2, 0, 10, false},   // 1900 is no leap year
      {1, 1, 130, 10, true},   {31, 12, 255, 10, true}, // the year byte is unsigned: to 2155
  };
  for (const Case &c : cases) {
    for (int32_t speed : {0, 2400}) {
      CallerLogRecord record;
      record.setDate(c.day, c.month, 1900 + c.year);
      record.setLogin(c.loginHour, 0);
      record.setSpeed(speed);
      UsageStatistics s(GraphKind::Speed, 0, today);
      EXPECT_EQ(s.add(record), c.valid) << c.day << "." << c.month << "." << c.year;
    }
  }
}

} // namespace

namespace {

// The values of a date are kept per date; dates that share a place in that table (11 years and
// 4 days apart, or a valid date and an invalid one) must still each get their own.
TEST(UsageStatisticsTest, DatesInAnyOrderKeepTheirOwnValues) {
  const Date old(11, 3, 83); // shares its place with today, 15 March 1994
  std::vector<TestCall> calls;
  for (int i = 0; i < 6; ++i) {
    calls.push_back({today, 10, 0, 10, 30, 2400});
    calls.push_back({old, 10, 0, 10, 30, 9600});
    calls.push_back({daysBefore(today, 2), 10, 0, 10, 30, 2400});
  }
  UsageStatistics limited = run(GraphKind::Speed, 5, calls);
  EXPECT_EQ(limited.countedCalls(), 12);
  EXPECT_EQ(limited.largestDistance(), 2);
  EXPECT_EQ(limited.value(1), 100); // every counted call is a 2400 one
  UsageStatistics all = run(GraphKind::Speed, 0, calls);
  EXPECT_EQ(all.countedCalls(), 18);
  EXPECT_EQ(all.largestDistance(), 11 * 365 + 3 + 4); // three leap days between
  EXPECT_EQ(all.value(2), 33);

  // 27 February 1983 and the invalid 31 February 1994 share a place as well.
  auto call = [](int day, int month, int year) {
    CallerLogRecord record;
    record.setDate(day, month, 1900 + year);
    record.setLogin(10, 0);
    record.setSpeed(2400);
    return record;
  };
  UsageStatistics s(GraphKind::Speed, 0, today);
  EXPECT_TRUE(s.add(call(27, 2, 83)));
  EXPECT_FALSE(s.add(call(31, 2, 94)));
  EXPECT_TRUE(s.add(call(27, 2, 83)));
}

// A block of the log goes in with addAll: the same sums as record by record, and the first
// corrupt record stops it, with the records before it counted and those after it not.
TEST(UsageStatisticsTest, ABlockAddsAsItsRecordsOneByOneAndStopsAtTheFirstCorruptOne) {
  std::vector<CallerLogRecord> block;
  for (int days : {1, 2, 3, 5, 8})
    block.push_back(makeCall({daysBefore(today, days), 12, 0, 12, 30, 9600}));
  UsageStatistics whole(GraphKind::Hourly, 0, today), single(GraphKind::Hourly, 0, today);
  ASSERT_TRUE(whole.addAll(block.data(), block.size()));
  for (const CallerLogRecord &record : block)
    ASSERT_TRUE(single.add(record));
  EXPECT_EQ(whole.countedCalls(), 5);
  EXPECT_EQ(whole.largestDistance(), single.largestDistance());
  for (int column = 0; column < UsageStatistics::columnCount; ++column)
    EXPECT_EQ(whole.value(column), single.value(column)) << "column " << column;

  block[2].setLogin(24, 0); // a log-in hour above 23
  UsageStatistics cut(GraphKind::Hourly, 0, today);
  EXPECT_FALSE(cut.addAll(block.data(), block.size()));
  EXPECT_EQ(cut.countedCalls(), 2);
  EXPECT_EQ(cut.largestDistance(), 2);
}

} // namespace
