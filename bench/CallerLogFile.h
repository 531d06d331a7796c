#pragma once
// The caller log of the benchmarks of Lastcall and Usegraph: large BINLOG.TX files.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "common/CallerLogRecord.h"
#include "common/Date.h"

namespace bench {

// Writes `count` calls, oldest first, spread over the days before today (about 1400 calls a
// day, at most 700 days back), on four nodes with a mix of speeds; one in 50 calls has speed 0
// and one in 40 is hidden. With datesInOrder false, the calls keep their mix but the date
// jumps to another of the same days on every record. Answers false when the file cannot be
// written.
inline bool writeCallerLog(const std::string &path, long count, bool datesInOrder = true) {
  static const int32_t speeds[] = {2400, 9600, 14400, 16800, 19200, 28800, 33600, 1200};
  static const char *const names[] = {"Anna Andersson", "Bertil Berg", "Cecilia Carlsson",
                                      "David Dahl", "Eva Ek"};
  Date today;
  today.setToday();
  long days = std::min(700L, std::max(1L, count / 1400));
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  std::vector<char> buffer(1 << 20);
  std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
  CallerLogRecord record;
  for (long i = 0; i < count; ++i) {
    Date date;
    long place = datesInOrder ? i : i * 7919 % count; // 7919 is prime: every place once
    date.setDayNumber(today.dayNumber() - days + place * days / count);
    int minute = static_cast<int>(i * 7 % 1440);
    int length = static_cast<int>(i % 90);
    record.clear();
    record.setDate(date.day, date.month, 1900 + date.year);
    record.setLogin(minute / 60, minute % 60);
    record.setLogout((minute + length) / 60 % 24, (minute + length) % 60);
    record.setName(names[i % 5]);
    record.setSpeed(i % 50 == 0 ? 0 : speeds[i % 8]);
    record.setNode(static_cast<int16_t>(1 + i % 4));
    record.setFlags(i % 40 == 0 ? CallerLogLayout::flagHidden : 0);
    std::fwrite(record.bytes, 1, sizeof record.bytes, file);
  }
  return std::fclose(file) == 0;
}

} // namespace bench
