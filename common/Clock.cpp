/*
 * Hands out local time through one process-wide function pointer: readClock calls the installed
 * source, or systemClock while the pointer is null.
 */
#include "common/Clock.h"

#include <ctime>

namespace {

ClockSource installedSource = nullptr;
// A ClockSource is a plain function pointer and carries no data, so the fixed time is kept here
// for readFixedTime.
LocalTime fixedTime{};

LocalTime readFixedTime() {
  return fixedTime;
}

} // namespace

LocalTime systemClock() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  LocalTime time;
  // tm counts years from 1900 and months from 0: 94 and 2 become 1994 and 3.
  time.year = static_cast<std::int16_t>(parts.tm_year + 1900);
  time.month = static_cast<std::int8_t>(parts.tm_mon + 1);
  time.day = static_cast<std::int8_t>(parts.tm_mday);
  time.hour = static_cast<std::int8_t>(parts.tm_hour);
  time.minute = static_cast<std::int8_t>(parts.tm_min);
  // A leap second reads as 59.
  time.second = static_cast<std::int8_t>(parts.tm_sec > 59 ? 59 : parts.tm_sec);
  return time;
}

LocalTime readClock() {
  return installedSource != nullptr ? installedSource() : systemClock();
}

ClockSource setClockSource(ClockSource source) {
  ClockSource previous = installedSource;
  installedSource = source;
  return previous;
}

void setFixedClock(const LocalTime &time) {
  fixedTime = time;
  installedSource = readFixedTime;
}
