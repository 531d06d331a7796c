#pragma once
// The host's list of transfer protocols, PROTOCOL.TVX in the host system directory: records of
// 670 bytes (common/ProtocolRecord.h), read until a short read. The door uses the name, the key
// letter and the offered bit.
#include "common/ProtocolRecord.h"
#include "common/String.h"

#include <cstdint>
#include <vector>

class OfferedProtocols {
public:
  static constexpr const char *fileName = ProtocolLayout::fileName;
  static constexpr int recordSize = ProtocolLayout::size;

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
