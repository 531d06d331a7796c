#pragma once

#include <string>
#include <vector>

#include "common/CallerLogRecord.h"
#include "common/Date.h"

// The call history of the demo BBS: several weeks of calls on three nodes up
// to the given moment, oldest first as the host appends them, made from a
// fixed seed so that every demo BBS has the same story relative to its day.
class DemoCallerLog {
public:
  struct Moment {
    Date today;
    int hour = 0;
    int minute = 0;
  };

  static constexpr int days = 42;
  static constexpr int nodes = 3;

  // Records for the callers' names: every day of the last six weeks before
  // today, plus today's calls that ended before now. No record lies in the
  // future; a few calls run past midnight; one sysop call is hidden.
  static std::vector<CallerLogRecord> make(const std::vector<std::string> &names,
                                           const Moment &now);
};
