#include "common/HostUserRecord.h"

#include <string>

#include "common/LittleEndian.h"

String HostUserRecord::name() const {
  const std::uint8_t *field = bytes_ + nameOffset;
  std::string text(reinterpret_cast<const char *>(field),
                   LittleEndian::textLength(field, nameWidth));
  return String(text.c_str());
}

void HostUserRecord::setName(const char *name) {
  LittleEndian::storeText(bytes_ + nameOffset, nameWidth, name);
}

std::uint16_t HostUserRecord::securityLevel() const {
  return LittleEndian::loadUInt16(bytes_ + securityLevelOffset);
}

void HostUserRecord::setSecurityLevel(std::uint16_t level) {
  LittleEndian::storeUInt16(bytes_ + securityLevelOffset, level);
}

std::uint32_t HostUserRecord::terminalFlags() const {
  return LittleEndian::loadUInt32(bytes_ + terminalFlagsOffset);
}

void HostUserRecord::setTerminalFlags(std::uint32_t flags) {
  LittleEndian::storeUInt32(bytes_ + terminalFlagsOffset, flags);
}

AreaSet HostUserRecord::areaSet() const {
  return AreaSet::load(bytes_ + areaSetOffset);
}

void HostUserRecord::setAreaSet(const AreaSet &areas) {
  areas.store(bytes_ + areaSetOffset);
}

std::int32_t HostUserRecord::kbytesToday() const {
  return LittleEndian::loadInt32(bytes_ + kbytesTodayOffset);
}

void HostUserRecord::setKbytesToday(std::int32_t kbytes) {
  LittleEndian::storeInt32(bytes_ + kbytesTodayOffset, kbytes);
}
