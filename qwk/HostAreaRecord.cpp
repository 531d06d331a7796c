#include "qwk/HostAreaRecord.h"

#include "common/LittleEndian.h"
#include "frame/HostServices.h"
#include "qwk/FieldText.h"

#include <cstring>

HostAreaRecord::HostAreaRecord() {
  std::memset(bytes_, 0, bufferSize);
}

bool HostAreaRecord::read(int16_t area) {
  std::memset(bytes_, 0, bufferSize);
  return HostReadArea(area, bytes_) != 0;
}

String HostAreaRecord::name() const {
  return fieldText(bytes_ + nameOffset, nameWidth);
}

String HostAreaRecord::shortName() const {
  String preferred = fieldText(bytes_ + otherShortNameOffset, shortNameWidth);
  if (!preferred.isEmpty())
    return preferred;
  String other = fieldText(bytes_ + shortNameOffset, shortNameWidth);
  if (!other.isEmpty())
    return other;
  return name().substring(0, fallbackShortLength);
}
