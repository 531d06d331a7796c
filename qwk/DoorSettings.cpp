#include "qwk/DoorSettings.h"

#include "common/LittleEndian.h"
#include "qwk/FieldText.h"

void DoorSettings::applyDefaults() {
  if (archiver() == 0)
    setArchiver(defaultArchiver);
  if (protocolKey() == 0)
    setProtocolKey(defaultProtocol);
  if (maximumMessages() == 0)
    setMaximumMessages(defaultMaximumMessages);
  if (packetLimit() == 0)
    LittleEndian::storeUInt16(record_ + packetLimitOffset, defaultPacketLimit);
}

String DoorSettings::callerName() const {
  return fieldText(record_ + nameOffset, nameWidth);
}

bool DoorSettings::isSelected(int area) const {
  if (area < 1 || area > lastArea)
    return false;
  int bit = area - 1;
  return (record_[selectionOffset + bit / 8] >> (bit % 8) & 1) != 0;
}

void DoorSettings::select(int area, bool selected) {
  if (area < 1 || area > lastArea)
    return;
  int bit = area - 1;
  uint8_t mask = static_cast<uint8_t>(1 << (bit % 8));
  uint8_t &byte = record_[selectionOffset + bit / 8];
  byte = static_cast<uint8_t>(selected ? byte | mask : byte & ~mask);
}

void DoorSettings::setQwke(bool on) {
  uint8_t &options = record_[optionsOffset];
  options = static_cast<uint8_t>(on ? options | optionQwke : options & ~optionQwke);
}

uint16_t DoorSettings::maximumMessages() const {
  return LittleEndian::loadUInt16(record_ + maximumMessagesOffset);
}

void DoorSettings::setMaximumMessages(uint16_t maximum) {
  LittleEndian::storeUInt16(record_ + maximumMessagesOffset, maximum);
}

uint16_t DoorSettings::packetLimit() const {
  return LittleEndian::loadUInt16(record_ + packetLimitOffset);
}
