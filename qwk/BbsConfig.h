#pragma once
// The fields of the host configuration record (2000 bytes) that the door puts into a packet.
//
//   offset width field
//   81     158   sysop name, zero-terminated
//   1354   196   BBS name
//   1550   36    BBS location
//   1586   26    BBS telephone number
//   1612   9     QWK packet identifier (the base name of the packet files)
#include "common/String.h"

#include <cstdint>

class BbsConfig {
public:
  static constexpr int recordSize = 2000;
  static constexpr int sysopOffset = 0x51;
  static constexpr int sysopWidth = 0xEF - 0x51;
  static constexpr int nameOffset = 0x54A;
  static constexpr int nameWidth = 0x60E - 0x54A;
  static constexpr int locationOffset = 0x60E;
  static constexpr int locationWidth = 0x632 - 0x60E;
  static constexpr int phoneOffset = 0x632;
  static constexpr int phoneWidth = 0x64C - 0x632;
  static constexpr int packetIdOffset = 0x64C;
  static constexpr int packetIdWidth = 9;

  explicit BbsConfig(const uint8_t *record) : record_(record) {}

  String sysopName() const;
  String bbsName() const;
  String location() const;
  String phone() const;
  String packetId() const;

private:
  const uint8_t *record_;
};
