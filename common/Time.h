#pragma once

#include <cstdint>

#include "common/String.h"

// Time: a time of day as exactly three signed bytes (hour, minute, second)
// in this order, so it can stand in file records.
class Time {
public:
  std::int8_t hour;   // 0 to 23
  std::int8_t minute; // 0 to 59
  std::int8_t second; // 0 to 59

  // 00:00:00.
  Time() : hour(0), minute(0), second(0) {}
  Time(int hour, int minute, int second)
      : hour(static_cast<std::int8_t>(hour)), minute(static_cast<std::int8_t>(minute)),
        second(static_cast<std::int8_t>(second)) {}

  // Stores the numbers unchanged.
  void set(int hour, int minute, int second);
  // The current local time (see common/Clock.h).
  void setNow();
  // hour * 3600 + minute * 60 + second.
  std::int32_t seconds() const;
  // Splits n into hours, minutes, seconds without reducing it to one day
  // (90000 gives hour 25).
  void setSeconds(std::int32_t n);
  // From a DOS packed time: hour bits 11-15, minute bits 5-10, second / 2
  // bits 0-4.
  void setDosTime(std::uint16_t word);

  static Time load(const std::uint8_t *bytes);
  void store(std::uint8_t *bytes) const;

  static std::int32_t difference(const Time &a, const Time &b);
  bool operator<(const Time &other) const { return difference(*this, other) < 0; }
  bool operator>(const Time &other) const { return difference(*this, other) > 0; }
  bool operator<=(const Time &other) const { return difference(*this, other) <= 0; }
  bool operator>=(const Time &other) const { return difference(*this, other) >= 0; }
  bool operator==(const Time &other) const { return difference(*this, other) == 0; }
  bool operator!=(const Time &other) const { return difference(*this, other) != 0; }

  // The hour (0), the minute (1) or the second (any other i).
  std::int8_t &field(int i);

  // Add or subtract a span, staying within one day.
  void add(const Time &span);
  void subtract(const Time &span);

  // Text through a template such as "HH:MM". Tokens match with letter case:
  // H HH (hour), h hh (12-hour clock), MM (minute), SS (second), PP pp P p
  // (AM/PM), AA aa A a (PM only); anything else is copied.
  String format(const char *pattern) const;
};

static_assert(sizeof(Time) == 3, "Time is stored as three bytes");
