/*
 * Sums caller log records into 24 columns whose meaning depends on the graph kind, then converts
 * the sums for display. add() and addAll() both lead to addOne(), which gets the facts about the
 * call date from callDayOf(), applies the filter of the kind, adds to a column and reports the
 * distance through count(). finish() needs the totals that count() has gathered, so it must follow
 * the last record.
 */
#include "usegraph/UsageStatistics.h"

namespace {

constexpr int lastColumn = UsageStatistics::columnCount - 1;
// Weekly and AvgSpeed look at most this many days back, so a week number is never taken for
// the same week of an earlier year.
constexpr int weeklyDayLimit = 200;
constexpr int firstHourColumn = 6; // column 0 of the Hourly graph is 06:00 to 06:59

} // namespace

UsageStatistics::UsageStatistics(GraphKind kind, int16_t dayLimit, const Date &today)
    : kind_(kind), dayLimit_(dayLimit), today_(today), callDays_(callDaySlots) {
  // Last year's week count is the offset that puts this year's weeks after last year's on one line
  // of indexes.
  lastYearWeeks_ = Date(31, 12, today.year - 1).weekNumber();
  todayWeekIndex_ = today.weekNumber() + lastYearWeeks_;
}

int16_t UsageStatistics::daysAgo(const Date &call) const {
  return Date::daysBetween(today_, call);
}

int UsageStatistics::weekDistance(const Date &call) const {
  int week = call.weekNumber();
  // A week that would lie after this week is taken as last year's. With 52 weeks last year and
  // today in week 10 (index 62), week 8 gets index 60 and distance 2; week 50 would get 102, so it
  // stays at 50 and has distance 12.
  int index = week + lastYearWeeks_ <= todayWeekIndex_ ? week + lastYearWeeks_ : week;
  return todayWeekIndex_ - index;
}

int UsageStatistics::speedClass(int32_t bps) {
  // Only exact speeds match: 14400 is class 3, 28800 is class 6.
  for (int i = 0; i < otherSpeedClass; ++i)
    if (bps == speedClasses[i])
      return i;
  return otherSpeedClass;
}

inline void UsageStatistics::count(int32_t distance) {
  ++countedCalls_;
  // A negative distance still counts the call but leaves the largest distance as it is.
  if (distance > largestDistance_)
    largestDistance_ = distance;
}

inline const UsageStatistics::CallDay &UsageStatistics::callDayOf(const CallerLogRecord &record) {
  std::uint32_t day = record.day(), month = record.month(), year = record.yearOffset();
  // The mark bit keeps the key of a date from being 0, the key of an empty slot.
  std::uint32_t key = 1u << 24 | year << 16 | month << 8 | day;
  // Dates that share a slot replace each other, and the key comparison notices it. The returned
  // reference therefore describes this record's date only until the next call.
  CallDay &slot = callDays_[(year * 12 * 31 + month * 31 + day) % callDaySlots];
  if (slot.key == key)
    return slot;
  Date call(static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
  slot.key = key;
  slot.valid = call.isValid();
  slot.daysAgo = 0;
  slot.weekDistance = 0;
  if (slot.valid) {
    slot.daysAgo = daysAgo(call);
    bool weekly = kind_ == GraphKind::Weekly || kind_ == GraphKind::AvgSpeed;
    slot.weekDistance = weekly ? weekDistance(call) : 0;
  }
  return slot;
}

bool UsageStatistics::add(const CallerLogRecord &record) {
  return addOne(record);
}

bool UsageStatistics::addAll(const CallerLogRecord *records, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (!addOne(records[i]))
      return false;
  return true;
}

inline bool UsageStatistics::addOne(const CallerLogRecord &record) {
  const CallDay &call = callDayOf(record);
  // Tested before the speed, so a corrupt record ends the reading even when its speed is 0.
  if (record.loginHour() > 23 || !call.valid)
    return false;
  int32_t speed = record.speed();
  if (speed == 0)
    return true;

  int16_t days = call.daysAgo;
  switch (kind_) {
  case GraphKind::Speed:
    if (dayLimit_ == 0 || days <= dayLimit_) {
      ++values_[speedClass(speed)];
      count(days);
    }
    break;
  case GraphKind::LastDays:
    if (days >= 0 && days <= lastColumn) {
      // Today goes to column 23 at the right, 23 days ago to column 0.
      values_[lastColumn - days] += record.minutesOnline();
      count(days);
    }
    break;
  case GraphKind::Hourly:
    if (dayLimit_ == 0 || days <= dayLimit_) {
      // Hour 6 gives column 0; hour 5 gives -1 and wraps to 23.
      int column = record.loginHour() - firstHourColumn;
      if (column < 0)
        column += columnCount;
      values_[column] += record.minutesOnline();
      count(days);
    }
    break;
  case GraphKind::Weekly:
  case GraphKind::AvgSpeed:
    if (days >= 0 && days <= weeklyDayLimit) {
      int weeks = call.weekDistance;
      // 200 days reach back further than 24 weeks, so older calls are left out here without being
      // counted.
      if (weeks < 0 || weeks > lastColumn)
        break;
      if (kind_ == GraphKind::Weekly) {
        values_[lastColumn - weeks] += record.minutesOnline();
      } else {
        // Summed in hundreds: 14400 adds 144, and the average stays in that unit.
        values_[lastColumn - weeks] += speed / 100;
        ++weekCalls_[lastColumn - weeks];
      }
      count(weeks);
    }
    break;
  }
  return true;
}

// Integer division drops fractions: 1 call of 3 becomes 33 percent.
void UsageStatistics::finish() {
  for (int i = 0; i < columnCount; ++i) {
    int32_t &value = values_[i];
    switch (kind_) {
    case GraphKind::Speed:
      if (countedCalls_ != 0)
        value = value * 100 / countedCalls_;
      break;
    case GraphKind::LastDays:
      value = value * 10 / 144; // percent of the 1440 minutes of a day
      break;
    case GraphKind::Hourly:
      // Each column can hold 60 minutes a day: 90 minutes over 3 days give 900 / 18 = 50 percent.
      if (largestDistance_ != 0)
        value = value * 10 / (6 * largestDistance_); // percent of d hours
      break;
    case GraphKind::Weekly:
      value = value * 10 / 1008; // percent of the 10080 minutes of a week
      break;
    case GraphKind::AvgSpeed:
      if (weekCalls_[i] != 0)
        value = value / weekCalls_[i];
      break;
    }
  }
}
