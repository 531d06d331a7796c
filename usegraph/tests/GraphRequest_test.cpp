/*
 * Checks how the graph kind, the collected statistics and an optional custom title become what is
 * drawn: column count and width, unit, title and label row. Calls go into the statistics, which
 * are finished before the request is built from them with the same today. The formatter that puts
 * the numbers into a title is also tested directly.
 */
#include "usegraph/GraphRequest.h"

#include <gtest/gtest.h>

#include "usegraph/tests/CallerLogBuilder.h"

namespace {

const Date today(15, 3, 94); // a Tuesday in week 11

UsageStatistics statisticsOf(GraphKind kind, const std::vector<TestCall> &calls) {
  UsageStatistics statistics(kind, 0, today);
  for (const TestCall &call : calls)
    statistics.add(makeCall(call));
  statistics.finish();
  return statistics;
}

GraphRequest requestOf(GraphKind kind, const std::vector<TestCall> &calls,
                       const char *customTitle = nullptr) {
  UsegraphOptions options;
  options.kind = kind;
  if (customTitle != nullptr) {
    options.hasCustomTitle = true;
    options.customTitle = customTitle;
  }
  return GraphRequest::build(options, statisticsOf(kind, calls), today);
}

TEST(GraphRequestTest, EachKindHasItsShapeTitleAndLabels) {
  // The calls lie 9 and 15 days back, both in week 9, two weeks before week 11. So Speed and
  // Hourly say 15 days, Hourly divides 2 calls by 15 to get 0.1, Weekly counts this week too and
  // says 3, and AvgSpeed says 2. LastDays keeps its fixed 24.
  std::vector<TestCall> calls = {{daysBefore(today, 9), 12, 0, 12, 30, 2400},
                                 {daysBefore(today, 15), 12, 0, 12, 30, 2400}};
  struct Case {
    GraphKind kind;
    int count, columnWidth;
    const char *unit;
    const char *title;
  } cases[] = {
      {GraphKind::Speed, 7, 10, "%", "Speed Statistics for the last 15 days"},
      {GraphKind::LastDays, 24, 3, "%", "Usage graph per day for the last 24 days"},
      {GraphKind::Hourly, 24, 3, "%", "Hourly Usage Graph for the last 15 days (0.1 calls/day)"},
      {GraphKind::Weekly, 24, 3, "%", "Usage graph per week for the last 3 weeks"},
      {GraphKind::AvgSpeed, 24, 3, "BPS", "Average connect speed for the last 2 weeks"},
  };
  for (const Case &c : cases) {
    GraphRequest request = requestOf(c.kind, calls);
    EXPECT_EQ(request.count, c.count) << c.title;
    EXPECT_EQ(request.columnWidth, c.columnWidth) << c.title;
    EXPECT_EQ(request.unit, c.unit) << c.title;
    EXPECT_EQ(request.title, c.title);
  }
  EXPECT_EQ(requestOf(GraphKind::Speed, calls).labels,
            "  1200      2400      9600      14400     16800     19200     Other");
  EXPECT_EQ(requestOf(GraphKind::Hourly, calls).labels,
            "06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 00 01 02 03 04 05");
  // Both calls ran at 2400, the second speed class, which therefore holds the full 100 percent.
  EXPECT_EQ(requestOf(GraphKind::Speed, calls).values[1], 100);
}

TEST(GraphRequestTest, HourlyTitleShowsCallsPerDayWithOneDecimal) {
  // i % 11 spreads the 25 calls over 0 to 10 days back, and 25 / 10 = 2.5.
  std::vector<TestCall> calls;
  for (int i = 0; i < 25; ++i)
    calls.push_back({daysBefore(today, i % 11), 12, 0, 12, 30, 9600});
  EXPECT_EQ(requestOf(GraphKind::Hourly, calls).title,
            "Hourly Usage Graph for the last 10 days (2.5 calls/day)");
}

TEST(GraphRequestTest, DayLabelsEndWithTodayAndWeekLabelsWithThisWeek) {
  // Without calls the labels depend on today alone: 23 days before Tuesday 15 March is a Sunday,
  // so the row starts with Su. A space follows the last label too.
  GraphRequest days = requestOf(GraphKind::LastDays, {});
  EXPECT_EQ(days.labels, "Su Mo Tu We Th Fr Sa Su Mo Tu We Th Fr Sa Su Mo Tu We Th Fr Sa Su Mo "
                         "Tu ");
  GraphRequest weeks = requestOf(GraphKind::Weekly, {});
  EXPECT_EQ(weeks.labels, "41 42 43 44 45 46 47 48 49 50 51 52 53 01 02 03 04 05 06 07 08 09 10 "
                          "11 ");
  EXPECT_EQ(requestOf(GraphKind::AvgSpeed, {}).labels, weeks.labels);
}

TEST(GraphRequestTest, CustomTitleGetsTheSameNumbers) {
  std::vector<TestCall> calls = {{daysBefore(today, 4), 12, 0, 12, 30, 2400}};
  EXPECT_EQ(requestOf(GraphKind::Speed, calls, "Speeds, %d days").title, "Speeds, 4 days");
  EXPECT_EQ(requestOf(GraphKind::LastDays, calls, "No numbers").title, "No numbers");
}

TEST(GraphRequestTest, TitleFormatTakesOnlyNumbersAndCopiesOtherConversions) {
  // The conversions take these in order. A copied one such as %s uses up no number, so the %d
  // after it still gets 10; a fourth %d finds none left and stays as text.
  const int32_t numbers[] = {10, 2, 5};
  struct Case {
    const char *format;
    const char *title;
  } cases[] = {
      {"%d days (%d.%d calls/day)", "10 days (2.5 calls/day)"},
      {"%3d|%-3d|%03d", " 10|2  |005"},
      {"100%% of %d", "100% of 10"},
      {"%s %n %x %d", "%s %n %x 10"},
      {"%d %d %d %d", "10 2 5 %d"},
      {"trailing %", "trailing %"},
      {"%ld", "%ld"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(formatTitle(c.format, numbers, 3), c.title) << c.format;
  // The huge width is copied as text instead of padding the title to that length.
  EXPECT_EQ(formatTitle("%99999999d", numbers, 3), "%99999999d");
  // A title is cut at 79 characters, the value of maxTitleLength.
  EXPECT_EQ(formatTitle(std::string(90, 'y').c_str(), numbers, 3), std::string(79, 'y'));
}

} // namespace
