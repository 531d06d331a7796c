#pragma once
// The statistic of one graph kind over the records of the caller log, added one record at a
// time in file order, so the log is streamed and memory does not grow with it.
//
//   UsageStatistics statistics(GraphKind::Hourly, dayLimit, today);
//   for each record: if (!statistics.add(record)) -> the log is corrupt, stop
//   statistics.finish();  // percentages, averages
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/CallerLogRecord.h"
#include "common/Date.h"
#include "usegraph/UsegraphOptions.h"

class UsageStatistics {
public:
  static constexpr int columnCount = 24;
  // Speed classes of the Speed graph; a speed that is none of these counts as "other".
  static constexpr int32_t speedClasses[] = {1200, 2400, 9600, 14400, 16800, 19200};
  static constexpr int otherSpeedClass = 6;

  UsageStatistics(GraphKind kind, int16_t dayLimit, const Date &today);

  // Adds one record. False when the record is corrupt (log-in hour above 23 or an invalid call
  // date); records with speed 0 are skipped.
  bool add(const CallerLogRecord &record);
  // Adds records in file order, as add() does one by one; false at the first corrupt record
  // (those before it are counted). One call per block of the log keeps the work on a record in
  // one loop.
  bool addAll(const CallerLogRecord *records, std::size_t count);
  // Turns the sums into what the graph shows (percentages, average speeds). Call once.
  void finish();

  const int32_t *values() const { return values_; }
  int32_t value(int column) const { return values_[column]; }
  // Days ago (Speed, LastDays, Hourly) or weeks ago (Weekly, AvgSpeed) of the oldest counted
  // call; starts at 0 and only grows.
  int32_t largestDistance() const { return largestDistance_; }
  // Calls that passed the kind's filters.
  int32_t countedCalls() const { return countedCalls_; }

  // Whole days from the call date to today, in 16 bits: negative for dates after today.
  int16_t daysAgo(const Date &call) const;
  // Weeks from the call's week to this week (0 = this week), with the weeks of last year placed
  // before this year's.
  int weekDistance(const Date &call) const;
  // The speed class of a connect speed, 0 to 6.
  static int speedClass(int32_t bps);

private:
  GraphKind kind_;
  int16_t dayLimit_;
  Date today_;
  int todayWeekIndex_; // this week's number plus the weeks of last year
  int lastYearWeeks_;  // week number of 31 December of last year
  int32_t values_[columnCount] = {};
  int32_t weekCalls_[columnCount] = {}; // AvgSpeed: calls per week
  int32_t largestDistance_ = 0;
  int32_t countedCalls_ = 0;

  // What the statistics need of a call date. Working it out (validity, day number, week number)
  // costs more than the rest of a record, so the values are kept per date in a direct-mapped
  // table: a log of a few years, in any order of dates, works each date out about once.
  struct CallDay {
    std::uint32_t key = 0; // day, month, year offset and a mark bit; 0: empty
    bool valid = false;
    int16_t daysAgo = 0;
    int weekDistance = 0;
  };
  static constexpr std::size_t callDaySlots = 4096;
  std::vector<CallDay> callDays_;

  const CallDay &callDayOf(const CallerLogRecord &record);
  bool addOne(const CallerLogRecord &record);
  void count(int32_t distance);
};
