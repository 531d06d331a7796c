#pragma once

#include <cstdint>

#include "common/String.h"

// A count of days: day 1 is Monday 1 January of year 1 of the proleptic
// Gregorian calendar (1 January 1900 is 693596).
using DayNumber = std::int32_t;

// Date: a calendar date of 1900 to 2155 as exactly three bytes (day, month,
// year - 1900) in this order, so it can stand in file records. The year byte
// is unsigned, so the dates stored up to 2027 keep their bytes and dates go on
// being valid after 2027. Any
// contents are representable; isValid() tells a real date. The Gregorian
// leap-year rule holds for every year. Names of days and months are English.
//
// Records store a Date as its three bytes through load() and store().
class Date {
public:
  std::uint8_t day;   // 1 to the length of the month
  std::uint8_t month; // 1 to 12
  std::uint8_t year;  // years since 1900, 0 to 255

  // All fields 0: not a valid date.
  Date() : day(0), month(0), year(0) {}
  // Stores the numbers unchanged; year is the offset from 1900.
  Date(int day, int month, int year)
      : day(static_cast<std::uint8_t>(day)), month(static_cast<std::uint8_t>(month)),
        year(static_cast<std::uint8_t>(year)) {}
  // The date of day number n; today (see common/Clock.h) when n is negative.
  explicit Date(DayNumber n);

  // A year above 1900 is a full year, any other the offset itself.
  void set(int day, int month, int year);
  void setToday();
  void setDayNumber(DayNumber n);
  // From a DOS packed date: day bits 0-4, month bits 5-8, year - 1980 bits 9-15.
  void setDosDate(std::uint16_t word);

  // The three bytes day, month, year.
  static Date load(const std::uint8_t *bytes);
  void store(std::uint8_t *bytes) const;

  // The day (0), the month (1) or the year (any other i).
  std::uint8_t &field(int i);

  // The difference of the first unequal field, year first, then month, then
  // day; 0 when equal.
  static int compare(const Date &a, const Date &b);
  bool operator<(const Date &other) const { return compare(*this, other) < 0; }
  bool operator>(const Date &other) const { return compare(*this, other) > 0; }
  bool operator<=(const Date &other) const { return compare(*this, other) <= 0; }
  bool operator>=(const Date &other) const { return compare(*this, other) >= 0; }
  bool operator==(const Date &other) const { return compare(*this, other) == 0; }
  // The difference itself: non-zero when the dates differ.
  int operator!=(const Date &other) const { return compare(*this, other); }

  bool isValid() const;
  bool isLeapYear() const;
  // 0 = Monday ... 6 = Sunday.
  int weekDay() const;
  // Weeks begin on Monday; week 1 is the first with four days in the year.
  // Late December keeps its own year's numbering (up to 53); the first days
  // of January can belong to the last week of the previous year.
  int weekNumber() const;
  // Week number of 31 December of the year offset (0: the date's own year).
  int weeksInYear(int year = 0) const;
  int dayOfYear() const;
  DayNumber dayNumber() const;
  // dayNumber(a) - dayNumber(b) in 16 bits (wraps beyond 32767 days).
  static std::int16_t daysBetween(const Date &a, const Date &b);
  // Days of the month (0: the date's own month), February by the date's year.
  int daysInMonth(int month = 0) const;
  // 365 or 366 for the year offset (0: the date's own year).
  int daysInYear(int year = 0) const;
  // Whole years from b to a: the age at date a of something dated b.
  static int yearsBetween(const Date &a, const Date &b);

  // Text through a template such as "DD MMM" or "WWWW, DD MMMM CCYY". Runs of
  // equal characters that match a token (ignoring letter case) are replaced:
  // D DD (day), WW WWW WWWW (weekday), M MM MMM MMMM (month), YY (year mod
  // 100), CC (century); anything else is copied.
  String format(const char *pattern) const;

  static bool isLeap(int fullYear);
};

static_assert(sizeof(Date) == 3, "Date is stored as three bytes");

// Fixed name tables, indexed by weekday (0 = Monday) and month - 1.
extern const char *const weekDayNames[7];
extern const char *const weekDayShortNames[7];
extern const char *const weekDayTwoLetterNames[7];
extern const char *const monthNames[12];
extern const char *const monthShortNames[12];
extern const std::int8_t daysPerMonth[12];
