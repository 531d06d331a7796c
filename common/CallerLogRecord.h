#pragma once
// One record of the host's caller log BINLOG.TX. The host appends one record per call at
// log-off, so the newest call is the last record; Lastcall and Usegraph only read the file.
//
// This header stands alone (the standard library and the header-only common/RecordField.h):
// Lastcall links nothing but the frame, and the host and Usegraph include it as well.
//
// Record layout, 200 bytes, little-endian:
//   offset width field
//   0      1     day of the month of the call
//   1      1     month 1-12
//   2      1     year - 1900, read unsigned (1900 to 2155)
//   3      1     log-in hour 0-23
//   4      1     log-in minute
//   5      1     not read (log-in second, written as 0)
//   6      1     log-out hour
//   7      1     log-out minute
//   8      1     not read (log-out second, written as 0)
//   9      88    caller name, NUL-terminated at the start of the range
//   97     4     connection speed in bps, signed; 0 marks a record nobody lists or counts
//   101    2     node number, signed
//   103    12    not read
//   115    2     flags; bit 11 (0x0800) set: Lastcall does not list the record
//   117    83    not read
#include <cstdint>
#include <cstring>
#include <string>

#include "common/RecordField.h"

namespace CallerLogLayout {
constexpr const char fileName[] = "BINLOG.TX"; // in the host system directory
constexpr int size = 200;

inline constexpr RecordField::Byte day{0};
inline constexpr RecordField::Byte month{1};
inline constexpr RecordField::Byte year{2};
inline constexpr RecordField::Byte loginHour{3};
inline constexpr RecordField::Byte loginMinute{4};
inline constexpr RecordField::Byte loginSecond{5};
inline constexpr RecordField::Byte logoutHour{6};
inline constexpr RecordField::Byte logoutMinute{7};
inline constexpr RecordField::Byte logoutSecond{8};
inline constexpr RecordField::Text name{9, 88};
inline constexpr RecordField::Int32 speed{97};
inline constexpr RecordField::Int16 node{101};
inline constexpr RecordField::UInt16 flags{115};

static_assert(RecordField::fitsDisjoint(size,
                                        {day.span(), month.span(), year.span(), loginHour.span(),
                                         loginMinute.span(), loginSecond.span(), logoutHour.span(),
                                         logoutMinute.span(), logoutSecond.span(), name.span(),
                                         speed.span(), node.span(), flags.span()}),
              "the caller-log record's fields lie apart inside its 200 bytes");

// Flag bit 11: the call is left out of the last callers list (an invisible log-on).
constexpr uint16_t flagHidden = 0x0800;

constexpr int minutesPerDay = 1440;
} // namespace CallerLogLayout

// A value class that owns the 200 record bytes. It is trivially copyable and exactly one record
// wide, so an array of them is a block of records as they lie in the file.
class CallerLogRecord {
public:
  uint8_t bytes[CallerLogLayout::size];

  CallerLogRecord() { clear(); }
  // A copy of the 200 bytes at record.
  explicit CallerLogRecord(const uint8_t *record) { std::memcpy(bytes, record, sizeof bytes); }

  void clear() { std::memset(bytes, 0, sizeof bytes); }

  // Call date.
  uint8_t day() const { return CallerLogLayout::day.get(bytes); }
  uint8_t month() const { return CallerLogLayout::month.get(bytes); }
  uint8_t yearOffset() const { return CallerLogLayout::year.get(bytes); } // years since 1900
  int fullYear() const { return 1900 + yearOffset(); }
  void setDate(int day, int month, int fullYear) {
    CallerLogLayout::day.set(bytes, static_cast<uint8_t>(day));
    CallerLogLayout::month.set(bytes, static_cast<uint8_t>(month));
    CallerLogLayout::year.set(bytes, static_cast<uint8_t>(fullYear - 1900));
  }

  // Log-in and log-out times (hour, minute; the seconds are written as 0).
  uint8_t loginHour() const { return CallerLogLayout::loginHour.get(bytes); }
  uint8_t loginMinute() const { return CallerLogLayout::loginMinute.get(bytes); }
  uint8_t logoutHour() const { return CallerLogLayout::logoutHour.get(bytes); }
  uint8_t logoutMinute() const { return CallerLogLayout::logoutMinute.get(bytes); }
  void setLogin(int hour, int minute) {
    CallerLogLayout::loginHour.set(bytes, static_cast<uint8_t>(hour));
    CallerLogLayout::loginMinute.set(bytes, static_cast<uint8_t>(minute));
  }
  void setLogout(int hour, int minute) {
    CallerLogLayout::logoutHour.set(bytes, static_cast<uint8_t>(hour));
    CallerLogLayout::logoutMinute.set(bytes, static_cast<uint8_t>(minute));
  }

  // Minutes on line: log-out minus log-in, plus a day when the call passed midnight.
  int minutesOnline() const {
    int minutes = (logoutHour() - loginHour()) * 60 + (logoutMinute() - loginMinute());
    return minutes < 0 ? minutes + CallerLogLayout::minutesPerDay : minutes;
  }

  // The caller name: the text up to the first NUL, or all 88 bytes when there is none.
  std::string name() const { return CallerLogLayout::name.get(bytes); }
  // Stores at most 87 characters and clears the rest of the range.
  void setName(const char *text) { CallerLogLayout::name.set(bytes, text); }

  // Connection speed in bps; 0 marks a record that is neither listed nor counted.
  int32_t speed() const { return CallerLogLayout::speed.get(bytes); }
  void setSpeed(int32_t bps) { CallerLogLayout::speed.set(bytes, bps); }

  int16_t node() const { return CallerLogLayout::node.get(bytes); }
  void setNode(int16_t node) { CallerLogLayout::node.set(bytes, node); }

  uint16_t flags() const { return CallerLogLayout::flags.get(bytes); }
  void setFlags(uint16_t flags) { CallerLogLayout::flags.set(bytes, flags); }
  bool isHidden() const { return (flags() & CallerLogLayout::flagHidden) != 0; }
};

static_assert(sizeof(CallerLogRecord) == CallerLogLayout::size,
              "a caller-log record is exactly 200 bytes");
