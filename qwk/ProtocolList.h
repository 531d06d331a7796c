#pragma once
// The host's list of transfer protocols, PROTOCOL.TVX in the host system directory: records of
// 670 bytes, read until a short read. The door uses three fields:
//
//   offset width field
//   0      50    protocol name, zero-terminated
//   50     1     key letter
//   51     1     attributes; the protocol is offered only when bit 0x02 is set
#include "common/String.h"

#include <cstdint>
#include <vector>

class ProtocolList {
public:
  static constexpr const char *fileName = "PROTOCOL.TVX";
  static constexpr int recordSize = 670;
  static constexpr int nameOffset = 0;
  static constexpr int nameWidth = 50;
  static constexpr int keyOffset = 50;
  static constexpr int attributesOffset = 51;
  static constexpr uint8_t attributeOffered = 0x02;

  struct Protocol {
    char key;
    String name;
  };

  // Reads the offered protocols in file order; false when the file cannot be opened.
  bool load(const char *systemDirectory);
  const std::vector<Protocol> &offered() const { return offered_; }
  // The name of the first offered protocol with the key (letter case ignored, as the host's key
  // input gives upper case); empty when there is none.
  String nameOf(char key) const;

private:
  std::vector<Protocol> offered_;
};
