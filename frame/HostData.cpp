/*
 * Reads tvxHostData afresh on each call and casts its integer fields to typed pointers, so a
 * result follows what the block holds at that moment. The level table and user views are built
 * from the raw accessors.
 */
#include "frame/HostData.h"

#include "contract/PluginHeader.h"

uint8_t *hostUserRecord() {
  return reinterpret_cast<uint8_t *>(tvxHostData.userRecord);
}
const uint8_t *hostTodayBytes() {
  return reinterpret_cast<const uint8_t *>(tvxHostData.today);
}
Date hostToday() {
  const uint8_t *bytes = hostTodayBytes();
  // Bytes 15, 3, 124 load as 15 March 2024; a null address gives a default Date instead.
  return bytes != nullptr ? Date::load(bytes) : Date();
}
LevelTable hostLevelTable() {
  return LevelTable(hostLevelRows(), hostLevelCount());
}
HostUserRecord hostUser() {
  return HostUserRecord(hostUserRecord());
}
uint16_t hostUserNumber() {
  return tvxHostData.userNumber;
}
const uint8_t *hostLevelRows() {
  return reinterpret_cast<const uint8_t *>(tvxHostData.levelTable);
}
int hostLevelCount() {
  return tvxHostData.levelCount;
}
const char *hostBaseDirectory() {
  return reinterpret_cast<const char *>(tvxHostData.baseDirectory);
}
const char *hostSystemDirectory() {
  return reinterpret_cast<const char *>(tvxHostData.systemDirectory);
}
const uint8_t *hostConfigRecord() {
  return reinterpret_cast<const uint8_t *>(tvxHostData.configRecord);
}
