#pragma once
// The door's per-caller settings, kept in the host's user record of the current caller (the host
// owns the record and saves it; the fields are declared in common/HostUserRecord.h). A view: it
// changes the record in place.
//
//   field            default
//   name             the caller's name, read only
//   protocolKey      'Z'
//   areaSet          the QWK area selection: area n is bit (n-1) mod 8 of byte (n-1) div 8
//   maximumMessages  100: new messages taken from one area at most, unsigned
//   packetLimit      500 (not used otherwise), unsigned
//   archiver         1: 1-based row of the archiver table
//   doorOptions      bit 0 QWKE (long headers, TOREADER.EXT, HEADERS.DAT), off when 0
#include "common/HostUserRecord.h"
#include "common/String.h"

#include <cstdint>

class DoorSettings {
public:
  static constexpr uint8_t optionQwke = 0x01;

  static constexpr char defaultProtocol = 'Z';
  static constexpr uint16_t defaultMaximumMessages = 100;
  static constexpr uint16_t defaultPacketLimit = 500;
  static constexpr uint8_t defaultArchiver = 1;
  static constexpr int lastArea = 1000;

  explicit DoorSettings(uint8_t *userRecord) : record_(userRecord) {}

  // Writes the default of every field that holds 0.
  void applyDefaults();

  String callerName() const;
  char protocolKey() const { return static_cast<char>(UserLayout::protocolKey.get(record_)); }
  void setProtocolKey(char key) { UserLayout::protocolKey.set(record_, static_cast<uint8_t>(key)); }
  // Areas 1 to 1000; any other number is not selected.
  bool isSelected(int area) const;
  uint16_t maximumMessages() const;
  void setMaximumMessages(uint16_t maximum);
  uint16_t packetLimit() const;
  uint8_t archiver() const { return UserLayout::archiver.get(record_); }
  void setArchiver(uint8_t number) { UserLayout::archiver.set(record_, number); }
  bool qwke() const { return (UserLayout::doorOptions.get(record_) & optionQwke) != 0; }
  void setQwke(bool on);
  // Adds the area to the selection or takes it out; areas outside 1 to 1000 are left alone.
  void select(int area, bool selected);

private:
  uint8_t *record_;
};
