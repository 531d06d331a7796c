/*
 * Converts calendar dates between their three-byte form, a running day number and text. weekDay()
 * and daysBetween() work from the day number, and weekNumber() builds on weekDay() and
 * dayOfYear(). dayNumber() and setDayNumber() share yearsToDays() and monthsToDays() and undo each
 * other for valid dates, so a change to either helper affects both directions. Constructors and
 * setters store fields unchecked; isValid() is the separate test.
 */
#include "common/Date.h"

#include <cstdio>
#include <cstring>

#include "common/Clock.h"

const char *const weekDayShortNames[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
const char *const weekDayTwoLetterNames[7] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
const char *const weekDayNames[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                     "Friday", "Saturday", "Sunday"};
const char *const monthShortNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char *const monthNames[12] = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
const std::int8_t daysPerMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

namespace {

// Days in the years 1 to y.
std::int32_t yearsToDays(std::int32_t y) {
  // For y = 1899 this is 693135 + 474 - 18 + 4 = 693595, so 1 January 1900 is day 693596.
  return 365 * y + y / 4 - y / 100 + y / 400;
}

// Days before month m, counting February as 30 days.
std::int32_t monthsToDays(std::int32_t m) {
  // Integer division stands in for a table: m = 1, 2, 3 and 4 give 0, 31, 61 and 92.
  return (3057 * m - 3007) / 100;
}

// The day of the year of the given fields.
int dayOfYearOf(int day, int month, int fullYear) {
  int result = monthsToDays(month) + day;
  // From March on, the 30-day February has counted one day too many in a leap year and two
  // otherwise.
  if (month > 2) {
    result -= Date::isLeap(fullYear) ? 1 : 2;
  }
  return result;
}

// Names for a table index, empty for an index out of range (invalid dates).
const char *tableName(const char *const *table, int size, int index) {
  return index >= 0 && index < size ? table[index] : "";
}

void appendNumber(String &out, const char *format, int value) {
  char digits[16];
  std::snprintf(digits, sizeof digits, format, value);
  out.append(digits);
}

} // namespace

Date::Date(DayNumber n) : Date() {
  if (n < 0) {
    setToday();
  } else {
    setDayNumber(n);
  }
}

bool Date::isLeap(int fullYear) {
  return (fullYear % 4 == 0 && fullYear % 100 != 0) || fullYear % 400 == 0;
}

void Date::set(int day, int month, int year) {
  if (year > 1900) {
    year -= 1900;
  }
  *this = Date(day, month, year);
}

void Date::setToday() {
  // The clock gives the full year; set() would take 1900 itself as an offset.
  LocalTime now = readClock();
  *this = Date(now.day, now.month, now.year - 1900);
}

void Date::setDayNumber(DayNumber n) {
  // The product is taken in 64 bits so that no day number overflows; for
  // every date of the calendar the result is that of 32-bit arithmetic.
  std::int32_t y = static_cast<std::int32_t>((400 * static_cast<std::int64_t>(n)) / 146097);
  // The estimate can fall a year short: day 693596 first gives 1899, whose total 693595 is
  // smaller, so y becomes 1900.
  while (yearsToDays(y) < n) {
    ++y;
  }
  std::int32_t r = n - yearsToDays(y - 1);
  // Days after 28 February move onto the 30-day February scale that the month formula inverts. In
  // a leap year day 60 stays 60 (29 February) and day 61 becomes 62 (1 March); otherwise day 60
  // becomes 62.
  if (r > 59) {
    r += 2;
    if (isLeap(y)) {
      r -= r > 62 ? 1 : 2;
    }
  }
  std::int32_t m = (100 * r + 3007) / 3057;
  day = static_cast<std::uint8_t>(r - monthsToDays(m));
  month = static_cast<std::uint8_t>(m);
  year = static_cast<std::uint8_t>(y - 1900);
}

// A zero word gives day 0 and month 0, which isValid() rejects.
void Date::setDosDate(std::uint16_t word) {
  day = static_cast<std::uint8_t>(word & 0x1F);
  month = static_cast<std::uint8_t>((word >> 5) & 0x0F);
  year = static_cast<std::uint8_t>(((word >> 9) & 0x7F) + 80);
}

Date Date::load(const std::uint8_t *bytes) {
  return Date(bytes[0], bytes[1], bytes[2]);
}

void Date::store(std::uint8_t *bytes) const {
  bytes[0] = static_cast<std::uint8_t>(day);
  bytes[1] = static_cast<std::uint8_t>(month);
  bytes[2] = static_cast<std::uint8_t>(year);
}

std::uint8_t &Date::field(int i) {
  if (i == 0) {
    return day;
  }
  if (i == 1) {
    return month;
  }
  return year;
}

int Date::compare(const Date &a, const Date &b) {
  if (a.year != b.year) {
    return a.year - b.year;
  }
  if (a.month != b.month) {
    return a.month - b.month;
  }
  return a.day - b.day;
}

bool Date::isValid() const {
  return day >= 1 && month >= 1 && month <= 12 && day <= daysInMonth();
}

bool Date::isLeapYear() const {
  return isLeap(1900 + year);
}

int Date::weekDay() const {
  int remainder = static_cast<int>((dayNumber() - 1) % 7);
  return remainder < 0 ? remainder + 7 : remainder;
}

int Date::weekNumber() const {
  int january1 = Date(1, 1, year).weekDay();
  // The partial week at the start counts only when 1 January is Monday to Thursday. 1 January
  // 2021, a Friday, gives (1 + 4 - 1) / 7 = 0 and so takes week 53 of 2020.
  int week = (dayOfYear() + january1 - 1) / 7;
  if (january1 < 4) {
    ++week;
  }
  if (week >= 1) {
    return week;
  }
  // One step back is enough, as 31 December yields at least week 52. A valid 1900 date never gets
  // here, because that year began on a Monday.
  return Date(31, 12, year - 1).weekNumber();
}

int Date::weeksInYear(int year) const {
  return Date(31, 12, year == 0 ? this->year : year).weekNumber();
}

int Date::dayOfYear() const {
  return dayOfYearOf(day, month, 1900 + year);
}

DayNumber Date::dayNumber() const {
  return yearsToDays(1899 + year) + dayOfYear();
}

std::int16_t Date::daysBetween(const Date &a, const Date &b) {
  return static_cast<std::int16_t>(a.dayNumber() - b.dayNumber());
}

int Date::daysInMonth(int month) const {
  if (month == 0) {
    month = this->month;
  }
  if (month < 1 || month > 12) {
    return 0;
  }
  int days = daysPerMonth[month - 1];
  if (month == 2 && isLeapYear()) {
    ++days;
  }
  return days;
}

int Date::daysInYear(int year) const {
  return isLeap(1900 + (year == 0 ? this->year : year)) ? 366 : 365;
}

int Date::yearsBetween(const Date &a, const Date &b) {
  int years = a.year - b.year;
  // Compares with b's anniversary in a's year, which need not exist: for b = 29 February 2004, 28
  // February 2005 gives 0 and 1 March 2005 gives 1.
  if (a < Date(b.day, b.month, a.year)) {
    --years;
  }
  return years;
}

String Date::format(const char *pattern) const {
  String out;
  if (pattern == nullptr) {
    return out;
  }
  for (const char *run = pattern; *run != 0;) {
    const char *end = run;
    // Runs are split on the exact character, so "Dd" is two separate D tokens; a longer run such
    // as "DDD" matches no token and is copied whole.
    while (*end == *run) {
      ++end;
    }
    int length = static_cast<int>(end - run);
    String token(*run, length);
    if (token == "D") {
      appendNumber(out, "%d", day);
    } else if (token == "DD") {
      appendNumber(out, "%02d", day);
    } else if (token == "WW") {
      out.append(tableName(weekDayTwoLetterNames, 7, weekDay()));
    } else if (token == "WWW") {
      out.append(tableName(weekDayShortNames, 7, weekDay()));
    } else if (token == "WWWW") {
      out.append(tableName(weekDayNames, 7, weekDay()));
    } else if (token == "M") {
      appendNumber(out, "%d", month);
    } else if (token == "MM") {
      appendNumber(out, "%02d", month);
    } else if (token == "MMM") {
      out.append(tableName(monthShortNames, 12, month - 1));
    } else if (token == "MMMM") {
      out.append(tableName(monthNames, 12, month - 1));
    } else if (token == "YY") {
      appendNumber(out, "%02d", year % 100);
    } else if (token == "CC") {
      // Year bytes 99, 100 and 255 give 19, 20 and 21.
      appendNumber(out, "%02d", year / 100 + 19);
    } else {
      out.append(token);
    }
    run = end;
  }
  return out;
}
