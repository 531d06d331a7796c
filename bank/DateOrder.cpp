/*
 * Maps a date-order byte to a format template, formats dates through it and range-checks stored
 * dates.
 */
#include "bank/DateOrder.h"

namespace {

// Indexed by DateOrder, so the rows must follow the enum's values.
const char *const templates[] = {"MM/DD/YY", "YY/MM/DD", "DD/MM/YY"};

} // namespace

const char *dateOrderTemplate(std::uint8_t order) {
  return order <= dateOrderDayFirst ? templates[order] : templates[dateOrderMonthFirst];
}

String dateInOrder(const Date &date, std::uint8_t order) {
  return date.format(dateOrderTemplate(order));
}

bool isPlausibleDate(const Date &date) {
  // Each field is tested alone: 31 February passes.
  return date.day >= 1 && date.day <= 31 && date.month >= 1 && date.month <= 12 && date.year >= 1;
}
