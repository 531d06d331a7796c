#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/AccessFlags.h"
#include "common/Date.h"
#include "common/HostUserRecord.h"
#include "host/services/UserStore.h"

// One user of the host's user base: a copy of the 1331-byte host user record,
// the record the plug-ins get through the host data block and HostReadUser.
// Fields the plug-ins use (name 0x04, level 0x60, date order 0x225, protocol
// 0x226, terminal flags 0x260, area selection 0x2E3, kbytes today 0x374, the
// bank and QWK fields 0x384-0x3A8) keep their places. The host keeps its own
// fields in bytes no plug-in reads:
//
// | offset | width | field                                                 |
// |--------|-------|-------------------------------------------------------|
// | 0x3B0  | 128   | passwordHash: crypt(3) text, zero-terminated           |
// | 0x430  | 4     | calls: number of log-ons                               |
// | 0x434  | 3     | firstCallDate (Date: day, month, year - 1900)          |
// | 0x437  | 3     | lastCallDate                                           |
// | 0x43A  | 1     | lastCallHour                                           |
// | 0x43B  | 1     | lastCallMinute                                         |
// | 0x43C  | 2     | minutesToday: minutes on line on lastCallDate          |
// | 0x43E  | 2     | hostFlags: bit 0 the record is deleted                 |
// | 0x440  | 36    | location: where the caller lives, zero-terminated      |
// | 0x464  | 4     | accessFlags: the caller's 32 AccessFlags, as the value |
// |        |       | of common/AccessFlags.h (HostCheckAccess compares)     |
//
// All other bytes are carried unchanged.
class BbsUser {
public:
  static constexpr int recordSize = 1331;

  static constexpr int nameOffset = HostUserRecord::nameOffset;
  static constexpr int nameWidth = HostUserRecord::nameWidth;
  static constexpr int terminalFlagsOffset = HostUserRecord::terminalFlagsOffset;
  static constexpr int kbytesTodayOffset = HostUserRecord::kbytesTodayOffset;
  static constexpr int passwordHashOffset = 0x3B0;
  static constexpr int passwordHashWidth = 128;
  static constexpr int callsOffset = 0x430;
  static constexpr int firstCallDateOffset = 0x434;
  static constexpr int lastCallDateOffset = 0x437;
  static constexpr int lastCallHourOffset = 0x43A;
  static constexpr int lastCallMinuteOffset = 0x43B;
  static constexpr int minutesTodayOffset = 0x43C;
  static constexpr int hostFlagsOffset = 0x43E;
  static constexpr int locationOffset = 0x440;
  static constexpr int locationWidth = 36;
  static constexpr int accessFlagsOffset = userAccessFlagsOffset;

  // Terminal option bit that means ANSI graphics.
  static constexpr std::uint32_t terminalAnsi = 0x2;
  static constexpr std::uint16_t flagDeleted = 0x1;

  // All bytes 0.
  BbsUser();

  std::uint8_t *data() { return bytes_.data(); }
  const std::uint8_t *data() const { return bytes_.data(); }
  void clear();
  // The common view of the record, for the fields the plug-ins share.
  HostUserRecord record() { return HostUserRecord(bytes_.data()); }
  const HostUserRecord record() const {
    return HostUserRecord(const_cast<std::uint8_t *>(bytes_.data()));
  }

  std::string name() const;
  void setName(const std::string &name);
  std::uint16_t level() const;
  void setLevel(std::uint16_t level);
  std::uint32_t terminalFlags() const;
  void setTerminalFlags(std::uint32_t flags);
  std::int32_t kbytesToday() const;
  void setKbytesToday(std::int32_t kbytes);

  std::string passwordHash() const;
  void setPasswordHash(const std::string &hash);
  std::uint32_t calls() const;
  void setCalls(std::uint32_t calls);
  Date firstCallDate() const;
  void setFirstCallDate(const Date &date);
  Date lastCallDate() const;
  void setLastCallDate(const Date &date);
  int lastCallHour() const;
  int lastCallMinute() const;
  void setLastCallTime(int hour, int minute);
  std::uint16_t minutesToday() const;
  void setMinutesToday(std::uint16_t minutes);
  bool isDeleted() const;
  void setDeleted(bool deleted);
  std::string location() const;
  void setLocation(const std::string &location);
  AccessFlags accessFlags() const;
  void setAccessFlags(const AccessFlags &flags);

  // True when a caller may log on to this record: a name, not deleted.
  bool isActive() const { return !name().empty() && !isDeleted(); }

  bool operator==(const BbsUser &other) const { return bytes_ == other.bytes_; }

private:
  std::array<std::uint8_t, recordSize> bytes_;
};
