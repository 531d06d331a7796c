#pragma once
// The colours of the host's colour codes: codes 1-7 and 0x11-0x17 each stand for a PC text
// attribute (foreground + 16 * background). A BBS folder may hold a file Palette.Tvx with lines
// "CODE=ATTRIBUTE" (numbers in decimal or 0x hex, e.g. "1=0x0C"); "#" starts a comment, other
// lines are ignored.
#include <cstdint>
#include <string>

class Palette {
public:
  static constexpr const char *fileName = "Palette.Tvx";

  Palette(); // the default colours

  // The attribute of a colour code; false when code is not a colour code.
  static bool isColourCode(uint8_t code) {
    return (code >= 0x01 && code <= 0x07) || (code >= 0x11 && code <= 0x17);
  }
  uint8_t attribute(uint8_t code) const;
  void setAttribute(uint8_t code, uint8_t attribute);

  // Reads a palette file over the current colours; false when it cannot be read (the colours
  // stay as they were).
  bool load(const std::string &linuxPath);

private:
  uint8_t attributes[0x18];
};
