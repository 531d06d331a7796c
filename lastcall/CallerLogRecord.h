#pragma once
// One record of the host's caller log BINLOG.TX. The host appends one record per call at
// log-off, so the newest call is the last record; Lastcall and Usegraph only read the file.
//
// This header stands alone (standard library only): Lastcall links nothing but the frame, and
// the host and Usegraph include it as well.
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

namespace CallerLog {
constexpr const char fileName[] = "BINLOG.TX"; // in the host system directory
constexpr int recordSize = 200;

constexpr int dayOffset = 0;
constexpr int monthOffset = 1;
constexpr int yearOffset = 2;
constexpr int loginHourOffset = 3;
constexpr int loginMinuteOffset = 4;
constexpr int loginSecondOffset = 5;
constexpr int logoutHourOffset = 6;
constexpr int logoutMinuteOffset = 7;
constexpr int logoutSecondOffset = 8;
constexpr int nameOffset = 9;
constexpr int nameWidth = 88;
constexpr int speedOffset = 97;
constexpr int nodeOffset = 101;
constexpr int flagsOffset = 115;

// Flag bit 11: the call is left out of the last callers list (an invisible log-on).
constexpr uint16_t flagHidden = 0x0800;

constexpr int minutesPerDay = 1440;
} // namespace CallerLog

// A value class that owns the 200 record bytes. It is trivially copyable and exactly one record
// wide, so an array of them is a block of records as they lie in the file.
class CallerLogRecord {
public:
  uint8_t bytes[CallerLog::recordSize];

  CallerLogRecord() { clear(); }
  // A copy of the 200 bytes at record.
  explicit CallerLogRecord(const uint8_t *record) { std::memcpy(bytes, record, sizeof bytes); }

  void clear() { std::memset(bytes, 0, sizeof bytes); }

  // Call date.
  uint8_t day() const { return bytes[CallerLog::dayOffset]; }
  uint8_t month() const { return bytes[CallerLog::monthOffset]; }
  uint8_t yearOffset() const { return bytes[CallerLog::yearOffset]; } // years since 1900
  int fullYear() const { return 1900 + yearOffset(); }
  void setDate(int day, int month, int fullYear) {
    bytes[CallerLog::dayOffset] = static_cast<uint8_t>(day);
    bytes[CallerLog::monthOffset] = static_cast<uint8_t>(month);
    bytes[CallerLog::yearOffset] = static_cast<uint8_t>(fullYear - 1900);
  }

  // Log-in and log-out times (hour, minute; the seconds are written as 0).
  uint8_t loginHour() const { return bytes[CallerLog::loginHourOffset]; }
  uint8_t loginMinute() const { return bytes[CallerLog::loginMinuteOffset]; }
  uint8_t logoutHour() const { return bytes[CallerLog::logoutHourOffset]; }
  uint8_t logoutMinute() const { return bytes[CallerLog::logoutMinuteOffset]; }
  void setLogin(int hour, int minute) {
    bytes[CallerLog::loginHourOffset] = static_cast<uint8_t>(hour);
    bytes[CallerLog::loginMinuteOffset] = static_cast<uint8_t>(minute);
  }
  void setLogout(int hour, int minute) {
    bytes[CallerLog::logoutHourOffset] = static_cast<uint8_t>(hour);
    bytes[CallerLog::logoutMinuteOffset] = static_cast<uint8_t>(minute);
  }

  // Minutes on line: log-out minus log-in, plus a day when the call passed midnight.
  int minutesOnline() const {
    int minutes = (logoutHour() - loginHour()) * 60 + (logoutMinute() - loginMinute());
    return minutes < 0 ? minutes + CallerLog::minutesPerDay : minutes;
  }

  // The caller name: the text up to the first NUL, or all 88 bytes when there is none.
  std::string name() const {
    const char *text = reinterpret_cast<const char *>(bytes + CallerLog::nameOffset);
    size_t length = 0;
    while (length < CallerLog::nameWidth && text[length] != 0)
      ++length;
    return std::string(text, length);
  }
  // Stores at most 87 characters and clears the rest of the range.
  void setName(const char *text) {
    uint8_t *field = bytes + CallerLog::nameOffset;
    std::memset(field, 0, CallerLog::nameWidth);
    size_t length = std::strlen(text);
    if (length > CallerLog::nameWidth - 1)
      length = CallerLog::nameWidth - 1;
    std::memcpy(field, text, length);
  }

  // Connection speed in bps; 0 marks a record that is neither listed nor counted.
  int32_t speed() const { return static_cast<int32_t>(get32(CallerLog::speedOffset)); }
  void setSpeed(int32_t bps) { put32(CallerLog::speedOffset, static_cast<uint32_t>(bps)); }

  int16_t node() const { return static_cast<int16_t>(get16(CallerLog::nodeOffset)); }
  void setNode(int16_t node) { put16(CallerLog::nodeOffset, static_cast<uint16_t>(node)); }

  uint16_t flags() const { return get16(CallerLog::flagsOffset); }
  void setFlags(uint16_t flags) { put16(CallerLog::flagsOffset, flags); }
  bool isHidden() const { return (flags() & CallerLog::flagHidden) != 0; }

private:
  uint16_t get16(int offset) const {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
  }
  void put16(int offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  }
  uint32_t get32(int offset) const {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
  }
  void put32(int offset, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
  }
};

static_assert(sizeof(CallerLogRecord) == CallerLog::recordSize,
              "a caller-log record is exactly 200 bytes");
