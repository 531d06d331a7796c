#pragma once
// A view over the host's message-area record as HostReadArea fills it (common/AreaRecord.h).
// The door reads the name, the kind (1 private only, 0 private on request, others public), the
// three access requirements and the two short names (the one at 264 preferred for CONTROL.DAT).
#include "common/AreaRecord.h"
#include "common/String.h"

#include <cstdint>

class HostAreaRecord {
public:
  // Room for the host's record; the host fills no more than this.
  static constexpr int bufferSize = AreaRecord::bufferSize;
  static constexpr int nameOffset = AreaRecord::nameOffset;
  static constexpr int nameWidth = AreaRecord::nameWidth;
  static constexpr int kindOffset = AreaRecord::kindOffset;
  static constexpr int readAccessOffset = AreaRecord::readAccessOffset;
  static constexpr int writeAccessOffset = AreaRecord::writeAccessOffset;
  static constexpr int sysopAccessOffset = AreaRecord::sysopAccessOffset;
  static constexpr int shortNameOffset = AreaRecord::shortNameOffset;
  static constexpr int otherShortNameOffset = AreaRecord::qwkNameOffset;
  static constexpr int shortNameWidth = AreaRecord::shortNameWidth;
  static constexpr int fallbackShortLength = 13; // the name's first characters, without short names

  enum Kind : uint8_t {
    kindPrivateOnRequest = AreaRecord::kindMixed,
    kindPrivateOnly = AreaRecord::kindPrivateOnly
  };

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
