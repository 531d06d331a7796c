/*
 * Reads and changes the caller's settings directly in the bytes of the host's user record, so a
 * change shows at once to whatever reads the same record.
 */
#include "qwk/DoorSettings.h"

void DoorSettings::applyDefaults() {
  // Zero means not set, so a stored 0 cannot survive this call, while other values stay as the
  // caller chose them.
  if (archiver() == 0)
    setArchiver(defaultArchiver);
  if (protocolKey() == 0)
    setProtocolKey(defaultProtocol);
  if (maximumMessages() == 0)
    setMaximumMessages(defaultMaximumMessages);
  if (packetLimit() == 0)
    UserLayout::packetLimit.set(record_, defaultPacketLimit);
}

String DoorSettings::callerName() const {
  return String(UserLayout::name.get(record_).c_str());
}

bool DoorSettings::isSelected(int area) const {
  if (area < 1 || area > lastArea)
    return false;
  // Area 10 is bit 9, which is bit 1 of byte 1.
  int bit = area - 1;
  return (UserLayout::areaSet.in(record_)[bit / 8] >> (bit % 8) & 1) != 0;
}

void DoorSettings::select(int area, bool selected) {
  if (area < 1 || area > lastArea)
    return;
  // The range check above keeps the byte index within 0 to 124; area 1000 is bit 7 of byte 124.
  int bit = area - 1;
  uint8_t mask = static_cast<uint8_t>(1 << (bit % 8));
  uint8_t &byte = UserLayout::areaSet.in(record_)[bit / 8];
  byte = static_cast<uint8_t>(selected ? byte | mask : byte & ~mask);
}

void DoorSettings::setQwke(bool on) {
  // Reads the whole byte first so that the other option bits are written back unchanged.
  uint8_t options = UserLayout::doorOptions.get(record_);
  UserLayout::doorOptions.set(
      record_, static_cast<uint8_t>(on ? options | optionQwke : options & ~optionQwke));
}

uint16_t DoorSettings::maximumMessages() const {
  return UserLayout::maximumMessages.get(record_);
}

void DoorSettings::setMaximumMessages(uint16_t maximum) {
  UserLayout::maximumMessages.set(record_, maximum);
}

uint16_t DoorSettings::packetLimit() const {
  return UserLayout::packetLimit.get(record_);
}
