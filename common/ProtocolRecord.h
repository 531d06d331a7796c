#pragma once
// One record of the host's transfer protocol list PROTOCOL.TVX (in the host system directory),
// 670 bytes, read until a short read. The host runs the protocols; the QWK door offers them to
// the caller. Both read a record through this view.
//
//   offset width field
//   0      50    protocol name, zero-terminated
//   50     1     key letter
//   51     1     attributes: the protocol is offered to callers when bit 0x02 is set
//   52     1     engine (the host's): 'Z' ZMODEM, 'Y' YMODEM, 'X' XMODEM, 'L' local copy; 0 takes
//                it from the first word of the name
//   53     617   not used, kept
#include "common/LittleEndian.h"

#include <cstdint>
#include <string>

class ProtocolRecord {
public:
  static constexpr const char *fileName = "PROTOCOL.TVX";
  static constexpr int size = 670;
  static constexpr int nameOffset = 0;
  static constexpr int nameWidth = 50;
  static constexpr int keyOffset = 50;
  static constexpr int attributesOffset = 51;
  static constexpr int engineOffset = 52;
  static constexpr std::uint8_t attributeOffered = 0x02;

  explicit ProtocolRecord(const std::uint8_t *bytes) : bytes_(bytes) {}

  std::string name() const {
    return std::string(reinterpret_cast<const char *>(bytes_ + nameOffset),
                       LittleEndian::textLength(bytes_ + nameOffset, nameWidth));
  }
  char key() const { return static_cast<char>(bytes_[keyOffset]); }
  bool isOffered() const { return (bytes_[attributesOffset] & attributeOffered) != 0; }
  char engine() const { return static_cast<char>(bytes_[engineOffset]); }

private:
  const std::uint8_t *bytes_;
};
