#pragma once

#include <string>

#include "common/CallerLogRecord.h"

// Appends the record of a finished call to the caller log BINLOG.TX, which
// Lastcall and Usegraph read. The log is opened through the DOS sharing layer
// (RecordHandle, deny none) and each record goes out in one write at the end
// of the file under a lock that all appenders take, so the calls of several
// nodes never interleave inside a record; the rest of a record cut short by
// an earlier failure is dropped first so that every record stays aligned.
class CallerLogWriter {
public:
  // Speed written for a call at the console: 0, so the local sysop's calls
  // stay out of the last callers list and the usage graphs.
  static constexpr std::int32_t localSpeed = 0;

  // False when the log cannot be opened or written.
  static bool append(const std::string &path, const CallerLogRecord &record);
};
