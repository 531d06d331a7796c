#pragma once
// The door's per-caller settings, kept in the host's user record of the current caller (the host
// owns the record and saves it). A view: it changes the record in place.
//
//   offset width field
//   4      36    caller name, zero-terminated
//   550    1     protocol key (default 'Z')
//   739    125   QWK area selection: area n is bit (n-1) mod 8 of byte (n-1) div 8
//   925    2     maximum new messages taken from one area, unsigned (default 100)
//   927    2     packet limit, unsigned (default 500; not used otherwise)
//   929    1     archiver number, 1-based row of the archiver table (default 1)
//   930    1     door options: bit 0 QWKE (long headers, TOREADER.EXT, HEADERS.DAT), off when 0
#include "common/String.h"

#include <cstdint>

class DoorSettings {
public:
  static constexpr int nameOffset = 4;
  static constexpr int nameWidth = 36;
  static constexpr int protocolOffset = 0x226;
  static constexpr int selectionOffset = 0x2E3;
  static constexpr int selectionBytes = 125;
  static constexpr int maximumMessagesOffset = 0x39D;
  static constexpr int packetLimitOffset = 0x39F;
  static constexpr int archiverOffset = 0x3A1;
  static constexpr int optionsOffset = 0x3A2;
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
  char protocolKey() const { return static_cast<char>(record_[protocolOffset]); }
  void setProtocolKey(char key) { record_[protocolOffset] = static_cast<uint8_t>(key); }
  // Areas 1 to 1000; any other number is not selected.
  bool isSelected(int area) const;
  uint16_t maximumMessages() const;
  void setMaximumMessages(uint16_t maximum);
  uint16_t packetLimit() const;
  uint8_t archiver() const { return record_[archiverOffset]; }
  void setArchiver(uint8_t number) { record_[archiverOffset] = number; }
  bool qwke() const { return (record_[optionsOffset] & optionQwke) != 0; }
  void setQwke(bool on);
  // Adds the area to the selection or takes it out; areas outside 1 to 1000 are left alone.
  void select(int area, bool selected);

private:
  uint8_t *record_;
};
