#pragma once
// Test helper: caller-log records and BINLOG.TX files built in the test.
#include <cstdio>
#include <string>
#include <vector>

#include "common/Date.h"
#include "lastcall/CallerLogRecord.h"

struct CallSpec {
  Date date;
  int loginHour, loginMinute, logoutHour, logoutMinute;
  int32_t speed;
  int16_t node = 1;
};

inline CallerLogRecord makeCall(const CallSpec &spec) {
  CallerLogRecord record;
  record.setDate(static_cast<uint8_t>(spec.date.day), spec.date.month,
                 1900 + static_cast<uint8_t>(spec.date.year));
  record.setLogin(spec.loginHour, spec.loginMinute);
  record.setLogout(spec.logoutHour, spec.logoutMinute);
  record.setSpeed(spec.speed);
  record.setNode(spec.node);
  record.setName("Test Caller");
  return record;
}

// The date `days` days before date (after it for negative days).
inline Date daysBefore(const Date &date, int days) {
  Date result;
  result.setDayNumber(date.dayNumber() - days);
  return result;
}

inline bool writeCallerLog(const std::string &path, const std::vector<CallerLogRecord> &records) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  for (const CallerLogRecord &record : records)
    std::fwrite(record.bytes, 1, sizeof record.bytes, file);
  return std::fclose(file) == 0;
}
