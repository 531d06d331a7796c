#pragma once

#include <cstdint>

#include "common/AreaSet.h"
#include "common/String.h"

// HostUserRecord: a view over the host's record of a user (1331 bytes), as
// the host lends it (the current caller's through the host data block, any
// user's through HostReadUser and HostWriteUser). The view does not own the
// bytes; setters change them in place. Only the fields the common library
// knows are named here; the bank and the QWK door add their own at other
// offsets, and every other byte is left as it is.
//
// | offset | width | field                                                   |
// |--------|-------|---------------------------------------------------------|
// | 0x04   | 36    | user name, zero-terminated                              |
// | 0x60   | 2     | security level, unsigned                                |
// | 0x225  | 1     | date order: 0 MM/DD/YY, 1 YY/MM/DD, 2 DD/MM/YY          |
// | 0x226  | 1     | key of the user's transfer protocol                     |
// | 0x260  | 4     | terminal option flags (graphicsFlags: ANSI or AVATAR)   |
// | 0x2E3  | 125   | QWK area selection (AreaSet)                            |
// | 0x374  | 4     | kbytes downloaded today, signed                         |
class HostUserRecord {
public:
  static constexpr int size = 1331;
  static constexpr int nameOffset = 0x04;
  static constexpr int nameWidth = 36;
  static constexpr int securityLevelOffset = 0x60;
  static constexpr int dateOrderOffset = 0x225;
  static constexpr int protocolKeyOffset = 0x226;
  static constexpr int terminalFlagsOffset = 0x260;
  static constexpr int areaSetOffset = 0x2E3;
  static constexpr int kbytesTodayOffset = 0x374;

  // Any of these terminal flags means ANSI or AVATAR graphics.
  static constexpr std::uint32_t graphicsFlags = 0x2 | 0x2000 | 0x4000;

  enum DateOrder : std::uint8_t { monthDayYear = 0, yearMonthDay = 1, dayMonthYear = 2 };

  explicit HostUserRecord(std::uint8_t *bytes) : bytes_(bytes) {}
  std::uint8_t *bytes() const { return bytes_; }

  String name() const;
  // Cut to 35 characters; the rest of the field becomes zeros.
  void setName(const char *name);
  std::uint16_t securityLevel() const;
  void setSecurityLevel(std::uint16_t level);
  std::uint8_t dateOrder() const { return bytes_[dateOrderOffset]; }
  void setDateOrder(std::uint8_t order) { bytes_[dateOrderOffset] = order; }
  char protocolKey() const { return static_cast<char>(bytes_[protocolKeyOffset]); }
  void setProtocolKey(char key) { bytes_[protocolKeyOffset] = static_cast<std::uint8_t>(key); }
  std::uint32_t terminalFlags() const;
  void setTerminalFlags(std::uint32_t flags);
  bool hasGraphics() const { return (terminalFlags() & graphicsFlags) != 0; }
  AreaSet areaSet() const;
  void setAreaSet(const AreaSet &areas);
  std::int32_t kbytesToday() const;
  void setKbytesToday(std::int32_t kbytes);

private:
  std::uint8_t *bytes_;
};
