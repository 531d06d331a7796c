/*
 * Prepares what the drawer needs from finished statistics: the column values, the layout, the
 * title and the axis labels. GraphRequest::build() copies the values, picks the layout, default
 * title and title numbers by graph kind, and takes the labels from a fixed text or from today's
 * date. Default and custom titles both pass through formatTitle(), so a custom title can use the
 * same numbers. The statistics must have been through finish() before, as the values are copied
 * unchanged.
 */
#include "usegraph/GraphRequest.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int maxTitleLength = 79;

// Labels start 10 characters apart, the columnWidth of the Speed graph, in the order of
// UsageStatistics::speedClasses with the other speeds last.
const char speedLabels[] = "  1200      2400      9600      14400     16800     19200     Other";
// Begins at 06 because column 0 of the Hourly statistic is the hour from 06:00.
const char hourLabels[] = "06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 22 23 00 01 02 03 04 05";

// The weekday two-letter names of the 24 days ending today, each followed by a blank.
std::string weekdayLabels(const Date &today) {
  std::string labels;
  int weekday = (today.weekDay() + 5) % 7; // today minus 2, modulo 7: 23 days before today
  for (int i = 0; i < GraphRequest::maxColumns; ++i) {
    // The last column, i = 23, adds 5 + 23 = 28 days in all, four whole weeks, and so shows
    // today's weekday.
    labels += weekDayTwoLetterNames[(weekday + i) % 7];
    labels += ' ';
  }
  return labels;
}

// The week numbers of the 24 weeks ending with this week, each as two digits and a blank.
std::string weekLabels(const Date &today) {
  std::string labels;
  int week = today.weekNumber();
  char number[8];
  for (int i = 0; i < GraphRequest::maxColumns; ++i) {
    // Counts in a cycle of 53. In week 10 the labels start at (10 + 29) % 53 + 1 = 40, reach 53 at
    // i = 13, go on with 01 and end with 10 at i = 23.
    std::snprintf(number, sizeof number, "%02d ", (week + 29 + i) % 53 + 1);
    labels += number;
  }
  return labels;
}

} // namespace

std::string formatTitle(const char *format, const int32_t *numbers, int numberCount) {
  std::string title;
  int used = 0;
  for (const char *p = format; *p != 0 && title.size() < maxTitleLength;) {
    if (*p != '%') {
      title += *p++;
      continue;
    }
    if (p[1] == '%') {
      title += '%';
      p += 2;
      continue;
    }
    // A conversion: flags, a width, then the conversion letter.
    const char *end = p + 1;
    // strchr() also finds the terminating zero, so the end of the text needs its own test.
    while (*end != 0 && std::strchr("-+ 0#", *end) != nullptr)
      ++end;
    int width = 0;
    // Stops adding digits once the width reaches 100, which keeps it from overflowing; the next
    // loop skips the remaining digits. Only widths below 100 are formatted, so the result fits the
    // 128-character buffer.
    while (*end >= '0' && *end <= '9' && width < 100)
      width = width * 10 + (*end++ - '0');
    while (*end >= '0' && *end <= '9')
      ++end;
    if (*end == 'd' && used < numberCount && width < 100) {
      std::string conversion(p, end - p);
      conversion += 'd';
      char number[128];
      std::snprintf(number, sizeof number, conversion.c_str(), static_cast<int>(numbers[used++]));
      title += number;
      p = end + 1;
    } else {
      // Copies up to and including the character that ended the scan, but not the terminating
      // zero, so the outer loop still finds the end. For "%.2d" this copies "%." and the rest
      // follows as plain text.
      size_t length = *end == 0 ? end - p : end - p + 1;
      title.append(p, length);
      p += length;
    }
  }
  // The loop tests the length only between steps, so one number or copied conversion can run past
  // the limit.
  if (title.size() > maxTitleLength)
    title.resize(maxTitleLength);
  return title;
}

GraphRequest GraphRequest::build(const UsegraphOptions &options, const UsageStatistics &statistics,
                                 const Date &today) {
  GraphRequest request;
  std::memcpy(request.values, statistics.values(), sizeof request.values);
  request.count = maxColumns;
  request.columnWidth = 3;

  int32_t distance = statistics.largestDistance();
  int32_t numbers[3] = {};
  int numberCount = 1;
  const char *title = "";
  switch (options.kind) {
  case GraphKind::Speed:
    request.count = 7;
    request.columnWidth = 10;
    title = "Speed Statistics for the last %d days";
    numbers[0] = distance;
    request.labels = speedLabels;
    break;
  case GraphKind::LastDays:
    title = "Usage graph per day for the last %d days";
    numbers[0] = maxColumns;
    request.labels = weekdayLabels(today);
    break;
  case GraphKind::Hourly: {
    title = "Hourly Usage Graph for the last %d days (%d.%d calls/day)";
    int32_t calls = statistics.countedCalls();
    numbers[0] = distance;
    numbers[1] = distance != 0 ? calls / distance : 0;
    // The first decimal of the calls per day: 47 calls in 10 days give 47 / 10 = 4 and 470 / 10 %
    // 10 = 7, shown as 4.7.
    numbers[2] = distance != 0 ? calls * 10 / distance % 10 : 0;
    numberCount = 3;
    request.labels = hourLabels;
    break;
  }
  case GraphKind::Weekly:
    title = "Usage graph per week for the last %d weeks";
    // The distance is 0 for this week, so a oldest call 3 weeks back makes 4 weeks.
    numbers[0] = distance + 1;
    request.labels = weekLabels(today);
    break;
  case GraphKind::AvgSpeed:
    title = "Average connect speed for the last %d weeks";
    numbers[0] = distance;
    request.unit = "BPS";
    request.labels = weekLabels(today);
    break;
  }
  request.title = formatTitle(options.hasCustomTitle ? options.customTitle.c_str() : title, numbers,
                              numberCount);
  return request;
}
