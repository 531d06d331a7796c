#pragma once
// What the Lastcall tests expect and feed: the table's frame as the module draws it (column
// widths 32, 8, 22, 4 and 7, written out), and caller-log records made from a line of values.
#include <cstdint>
#include <string>

#include "common/CallerLogRecord.h"

namespace LastcallTable {

inline std::string rule(char left, char cross, char right) {
  std::string line(1, left);
  for (int width : {32, 8, 22, 4, 7}) {
    line += std::string(static_cast<std::size_t>(width), '\xc4');
    line += width == 7 ? right : cross;
  }
  return line + "\n";
}

inline const std::string header = "\n\x0c\x07" + rule('\xd6', '\xd2', '\xb7') +
                                  "\xba\x06   Name                         \x07"
                                  "\xba\x06  Date  \x07"
                                  "\xba\x06        Online        \x07"
                                  "\xba\x06 N# \x07"
                                  "\xba\x06 Speed \x07\xba\n" +
                                  rule('\xc7', '\xd7', '\xb6');
inline const std::string footer =
    rule('\xd3', '\xd0', '\xbd') + "\n Press \x03[Enter]\x07 to continue.\t";

// One call of the caller log.
struct Call {
  const char *name;
  int day, month, year;
  int inHour, inMinute, outHour, outMinute;
  std::int16_t node;
  std::int32_t speed;
  std::uint16_t flags = 0;
};

inline CallerLogRecord recordOf(const Call &call) {
  CallerLogRecord record;
  record.setName(call.name);
  record.setDate(call.day, call.month, call.year);
  record.setLogin(call.inHour, call.inMinute);
  record.setLogout(call.outHour, call.outMinute);
  record.setNode(call.node);
  record.setSpeed(call.speed);
  record.setFlags(call.flags);
  return record;
}

} // namespace LastcallTable
