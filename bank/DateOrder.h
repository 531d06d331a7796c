#pragma once
// Dates in the order a caller chose (the date-order byte of the host user record): the template
// that formats them and heads the date columns of the bank's lists.
#include <cstdint>

#include "common/Date.h"
#include "common/String.h"

enum DateOrder : std::uint8_t {
  dateOrderMonthFirst = 0,
  dateOrderYearFirst = 1,
  dateOrderDayFirst = 2
};

// "MM/DD/YY", "YY/MM/DD" or "DD/MM/YY". A byte outside 0 to 2 (a record the host never set up
// or a newer host's order) reads as 0, the host's own default order.
const char *dateOrderTemplate(std::uint8_t order);

// The date through the template of the order.
String dateInOrder(const Date &date, std::uint8_t order);

// Whether a stored date is worth showing: day 1 to 31, month 1 to 12 and a year after 1900 (the
// year byte 1 to 255, so dates up to 2155 show; all bytes 0 mean no date).
bool isPlausibleDate(const Date &date);
