#pragma once

#include <cstdint>

// The wall clock that Date::setToday(), Time::setNow() and Date(negative day
// number) read, in local time. Tests replace it so that "today" and "now"
// are fixed:
//
//   setFixedClock({1994, 3, 5, 14, 5, 9});   // 5 March 1994, 14:05:09
//   ...
//   setClockSource(nullptr);                 // back to the system clock
//
// Plug-ins run single-threaded; the installed source is process-wide.
struct LocalTime {
  std::int16_t year; // full year, 1994
  std::int8_t month; // 1 to 12
  std::int8_t day;   // 1 to 31
  std::int8_t hour;  // 0 to 23
  std::int8_t minute;
  std::int8_t second;
};

using ClockSource = LocalTime (*)();

// The current local time from the installed source.
LocalTime readClock();
// The operating system's local time.
LocalTime systemClock();
// Installs a source (null restores the system clock); returns the previous one.
ClockSource setClockSource(ClockSource source);
// Installs a source that always returns the given time.
void setFixedClock(const LocalTime &time);
