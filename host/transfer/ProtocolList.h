#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/ProtocolRecord.h"

// The host's transfer protocols, file PROTOCOL.TVX in the system folder: records of 670 bytes
// (common/ProtocolRecord.h). The engine byte names the program that runs a protocol; 0 takes it
// from the first word of the name ("Zmodem", "Local", ...).
class ProtocolList {
public:
  static constexpr const char *fileName = ProtocolLayout::fileName;
  static constexpr int recordSize = ProtocolLayout::size;

  enum class Engine { none, zmodem, ymodem, xmodem, local };

  struct Protocol {
    std::string name;
    char key = 0;
    bool offered = false;
    Engine engine = Engine::none;
  };

  static Protocol parseRecord(const std::uint8_t *record);
  // The records of a file (a short last record is dropped); false when it cannot be read.
  static bool load(const std::string &linuxPath, std::vector<Protocol> &protocols);
  // The first offered protocol with that key (ignoring letter case) that this host can run.
  static bool find(const std::vector<Protocol> &protocols, char key, Protocol &protocol);
};
