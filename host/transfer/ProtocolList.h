#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The host's transfer protocols, file PROTOCOL.TVX in the system folder: records of 670 bytes.
//
// | offset | width | field                                                            |
// |--------|-------|------------------------------------------------------------------|
// | 0      | 50    | name, zero-terminated                                            |
// | 50     | 1     | key letter                                                       |
// | 51     | 1     | attributes: bit value 2 the protocol is offered to callers       |
// | 52     | 1     | engine: 'Z' ZMODEM, 'Y' YMODEM, 'X' XMODEM, 'L' local copy; 0    |
// |        |       | takes it from the first word of the name ("Zmodem", "Local", ...) |
// | 53     | 617   | not used by this host, kept                                      |
class ProtocolList {
public:
  static constexpr const char *fileName = "PROTOCOL.TVX";
  static constexpr int recordSize = 670;
  static constexpr int nameOffset = 0;
  static constexpr int nameWidth = 50;
  static constexpr int keyOffset = 50;
  static constexpr int attributesOffset = 51;
  static constexpr int engineOffset = 52;
  static constexpr std::uint8_t attributeOffered = 0x02;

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
