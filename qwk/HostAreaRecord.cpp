/*
 * Fetches one area's record from the host into an own buffer and takes the names out of it as
 * strings.
 */
#include "qwk/HostAreaRecord.h"

#include "frame/HostServices.h"

#include <cstring>

HostAreaRecord::HostAreaRecord() {
  std::memset(bytes_, 0, bufferSize);
}

bool HostAreaRecord::read(int16_t area) {
  // Cleared first, so a failed read leaves nothing of the previous area behind.
  std::memset(bytes_, 0, bufferSize);
  return HostReadArea(area, bytes_) != 0;
}

String HostAreaRecord::name() const {
  return String(AreaLayout::name.get(bytes_).c_str());
}

String HostAreaRecord::shortName() const {
  String preferred = String(AreaLayout::qwkName.get(bytes_).c_str());
  if (!preferred.isEmpty())
    return preferred;
  String other = String(AreaLayout::shortName.get(bytes_).c_str());
  if (!other.isEmpty())
    return other;
  return name().substring(0, fallbackShortLength);
}
