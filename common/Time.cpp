/*
 * Keeps a time of day as hour, minute and second and converts it to and from seconds, DOS words,
 * three stored bytes and text. Arithmetic goes through seconds() and setSeconds(), with wrapToDay
 * between them, so add and subtract stay within one day. format reads the fields directly and
 * changes nothing.
 */
#include "common/Time.h"

#include <cstdio>
#include <cstring>

#include "common/Clock.h"

namespace {

constexpr std::int32_t secondsPerDay = 86400;

void appendNumber(String &out, const char *format, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, format, value);
  out.append(digits);
}

std::int32_t wrapToDay(std::int32_t seconds) {
  // The remainder keeps the sign of its operand, so -3600 stays negative until a day is added:
  // 82800, or 23:00.
  std::int32_t result = seconds % secondsPerDay;
  return result < 0 ? result + secondsPerDay : result;
}

} // namespace

void Time::set(int hour, int minute, int second) {
  *this = Time(hour, minute, second);
}

void Time::setNow() {
  // One clock reading supplies all three parts, so they belong to the same moment.
  LocalTime now = readClock();
  set(now.hour, now.minute, now.second);
}

std::int32_t Time::seconds() const {
  return static_cast<std::int32_t>(hour) * 3600 + minute * 60 + second;
}

// Does not wrap. A negative n gives parts that are negative or zero, which seconds() adds up
// again: -90 becomes 0, -1, -30.
void Time::setSeconds(std::int32_t n) {
  hour = static_cast<std::int8_t>(n / 3600);
  minute = static_cast<std::int8_t>((n % 3600) / 60);
  second = static_cast<std::int8_t>(n % 60);
}

void Time::setDosTime(std::uint16_t word) {
  hour = static_cast<std::int8_t>((word >> 11) & 0x1F);
  minute = static_cast<std::int8_t>((word >> 5) & 0x3F);
  // The DOS word counts seconds in steps of two: 0x6C5A is 13:34:52.
  second = static_cast<std::int8_t>(2 * (word & 0x1F));
}

Time Time::load(const std::uint8_t *bytes) {
  return Time(static_cast<std::int8_t>(bytes[0]), static_cast<std::int8_t>(bytes[1]),
              static_cast<std::int8_t>(bytes[2]));
}

void Time::store(std::uint8_t *bytes) const {
  bytes[0] = static_cast<std::uint8_t>(hour);
  bytes[1] = static_cast<std::uint8_t>(minute);
  bytes[2] = static_cast<std::uint8_t>(second);
}

// Signed and not wrapped at midnight: 00:10 minus 23:50 gives -85200.
std::int32_t Time::difference(const Time &a, const Time &b) {
  return a.seconds() - b.seconds();
}

// Any index other than 0 and 1 selects the second.
std::int8_t &Time::field(int i) {
  if (i == 0) {
    return hour;
  }
  if (i == 1) {
    return minute;
  }
  return second;
}

void Time::add(const Time &span) {
  setSeconds(wrapToDay(seconds() + span.seconds()));
}

void Time::subtract(const Time &span) {
  setSeconds(wrapToDay(seconds() - span.seconds()));
}

String Time::format(const char *pattern) const {
  String out;
  if (pattern == nullptr) {
    return out;
  }
  bool morning = hour < 12;
  // Hours 0 and 12 both give 12, and 13 gives 1.
  int twelveHour = (hour + 11) % 12 + 1;
  // Splits the pattern into runs of one repeated character, each a token or literal text. At
  // 14:05, "h:MM pp" gives "2:05 pm".
  for (const char *run = pattern; *run != 0;) {
    const char *end = run;
    while (*end == *run) {
      ++end;
    }
    std::size_t length = static_cast<std::size_t>(end - run);
    auto is = [&](const char *token) {
      // The lengths must match too, so "HHH" is not taken for "HH" but copied as it stands.
      return std::strlen(token) == length && std::strncmp(run, token, length) == 0;
    };
    if (is("H")) {
      appendNumber(out, "%d", hour);
    } else if (is("HH")) {
      appendNumber(out, "%02d", hour);
    } else if (is("h")) {
      appendNumber(out, "%d", twelveHour);
    } else if (is("hh")) {
      appendNumber(out, "%02d", twelveHour);
    } else if (is("MM")) {
      appendNumber(out, "%02d", minute);
    } else if (is("SS")) {
      appendNumber(out, "%02d", second);
    } else if (is("PP")) {
      out.append(morning ? "AM" : "PM");
    } else if (is("pp")) {
      out.append(morning ? "am" : "pm");
    } else if (is("AA")) {
      out.append(morning ? "" : "PM");
    } else if (is("aa")) {
      out.append(morning ? "" : "pm");
    } else if (is("P")) {
      out.append(morning ? "A" : "P");
    } else if (is("p")) {
      out.append(morning ? "a" : "p");
    } else if (is("A")) {
      out.append(morning ? "" : "P");
    } else if (is("a")) {
      out.append(morning ? "" : "p");
    } else {
      out.append(String(*run, static_cast<int>(length)));
    }
    run = end;
  }
  return out;
}
