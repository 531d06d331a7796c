/*
 * Builds caller-log input for the tests: a call is described by date, times, speed and node,
 * turned into a binary record, and written with others back to back, without a header or
 * separators.
 */
#pragma once
// Test helper: caller-log records and BINLOG.TX files built in the test.
#include <cstdio>
#include <string>
#include <vector>

#include "common/CallerLogRecord.h"
#include "common/Date.h"

struct TestCall {
  Date date;
  int loginHour, loginMinute, logoutHour, logoutMinute;
  int32_t speed;
  int16_t node = 1;
};

inline CallerLogRecord makeCall(const TestCall &call) {
  CallerLogRecord record;
  // Years count from 1900, so 94 becomes 1994.
  record.setDate(static_cast<uint8_t>(call.date.day), call.date.month,
                 1900 + static_cast<uint8_t>(call.date.year));
  record.setLogin(call.loginHour, call.loginMinute);
  record.setLogout(call.logoutHour, call.logoutMinute);
  record.setSpeed(call.speed);
  record.setNode(call.node);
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
  // Closing flushes what is still buffered, so a full disk may first show up here.
  return std::fclose(file) == 0;
}
