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
  static constexpr int bufferSize = AreaLayout::bufferSize;
  static constexpr int fallbackShortLength = 13; // the name's first characters, without short names

  enum Kind : uint8_t {
    kindPrivateOnRequest = AreaLayout::kindMixed,
    kindPrivateOnly = AreaLayout::kindPrivateOnly
  };

  HostAreaRecord();

  // HostReadArea into the record; false when the host does not know the area.
  bool read(int16_t area);

  String name() const;
  uint8_t kind() const { return AreaLayout::kind.get(bytes_); }
  const uint8_t *readAccess() const { return AreaLayout::readAccess.in(bytes_); }
  const uint8_t *writeAccess() const { return AreaLayout::writeAccess.in(bytes_); }
  const uint8_t *sysopAccess() const { return AreaLayout::sysopAccess.in(bytes_); }
  // The text at 264 when not empty, else the one at 243, else the name's first 13 characters.
  String shortName() const;

  uint8_t *bytes() { return bytes_; }

private:
  uint8_t bytes_[bufferSize];
};
