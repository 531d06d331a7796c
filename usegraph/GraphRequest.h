#pragma once
// What the statistics hand to the graph drawer: up to 24 column values with their title, unit
// and axis labels.
#include <cstdint>
#include <string>

#include "common/Date.h"
#include "usegraph/UsageStatistics.h"
#include "usegraph/UsegraphOptions.h"

struct GraphRequest {
  static constexpr int maxColumns = 24;

  int32_t values[maxColumns] = {}; // column 0 at the left
  int16_t count = 0;               // columns drawn, 24 or 7
  int16_t columnWidth = 0;         // text characters per column in the text chart, 3 or 10
  std::string title;
  std::string unit = "%"; // shown left of the title in the text chart: "%" or "BPS"
  std::string labels;     // written under the columns

  // The request of a graph kind from its finished statistics. The default title of the kind, or
  // the custom title of the options, gets the kind's numbers. today gives the axis labels of
  // LastDays (weekdays) and of Weekly and AvgSpeed (week numbers).
  static GraphRequest build(const UsegraphOptions &options, const UsageStatistics &statistics,
                            const Date &today);
};

// Formats a title that may come from the command line: only %d (with flags and a width) takes
// the next of the given numbers and %% gives %; every other conversion, and a %d beyond the
// numbers, is copied as written. At most 79 characters result.
std::string formatTitle(const char *format, const int32_t *numbers, int numberCount);
