#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/AccessFlags.h"
#include "common/Date.h"
#include "common/HostUserRecord.h"

// One user of the host's user base: a copy of the 1331-byte host user record,
// the record the plug-ins get through the host data block and HostReadUser.
// Its fields, the host's own among them (password hash, calls, call dates,
// minutes today, the deleted flag, location, access flags), are declared in
// common/HostUserRecord.h; all other bytes are carried unchanged.
class BbsUser {
public:
  static constexpr int recordSize = UserLayout::size;
  static constexpr int nameWidth = UserLayout::name.width;
  static constexpr int locationWidth = UserLayout::location.width;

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
