#pragma once
// A view over the host's message-area record as HostReadArea fills it. The door reads these
// fields; all other bytes are the host's.
//
//   offset width field
//   2      31    area name, zero-terminated
//   33     1     message kind: 1 private only, 0 private on request, others public
//   117    6     read access requirement (for HostCheckAccess)
//   123    6     write access requirement
//   129    6     sysop access requirement
//   243    21    short name, zero-terminated
//   264    21    second short name, preferred for CONTROL.DAT, zero-terminated
#include "common/String.h"

#include <cstdint>

class HostAreaRecord {
public:
  // Room for the host's record; the host fills no more than this.
  static constexpr int bufferSize = 1024;
  static constexpr int nameOffset = 2;
  static constexpr int nameWidth = 31;
  static constexpr int kindOffset = 33;
  static constexpr int readAccessOffset = 117;
  static constexpr int writeAccessOffset = 123;
  static constexpr int sysopAccessOffset = 129;
  static constexpr int shortNameOffset = 243;
  static constexpr int otherShortNameOffset = 264;
  static constexpr int shortNameWidth = 21;
  static constexpr int fallbackShortLength = 13; // the name's first characters, without short names

  enum Kind : uint8_t { kindPrivateOnRequest = 0, kindPrivateOnly = 1 };

  HostAreaRecord();

  // HostReadArea into the record; false when the host does not know the area.
  bool read(int16_t area);

  String name() const;
  uint8_t kind() const { return bytes_[kindOffset]; }
  const uint8_t *readAccess() const { return bytes_ + readAccessOffset; }
  const uint8_t *writeAccess() const { return bytes_ + writeAccessOffset; }
  const uint8_t *sysopAccess() const { return bytes_ + sysopAccessOffset; }
  // The text at 264 when not empty, else the one at 243, else the name's first 13 characters.
  String shortName() const;

  uint8_t *bytes() { return bytes_; }

private:
  uint8_t bytes_[bufferSize];
};
