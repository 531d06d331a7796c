#pragma once
// Turns the bytes a plug-in sends into what the caller's terminal gets: colour codes become ANSI
// colours of the palette, 0x0C clears the screen, 0x0A ends the line with CR LF, 0x08 moves back
// one column, and CP437 goes out raw (BBS terminals) or as UTF-8. ESC and the printable
// characters pass unchanged, so ANSI screens and RIPscrip pass as well. 0x09 (wait for Enter) is
// the session's business and never reaches the translator.
#include "host/terminal/Palette.h"

#include <string>

enum class CharacterSet { Cp437, Utf8 };

class AnsiTranslator {
public:
  AnsiTranslator(const Palette &palette, CharacterSet characterSet)
      : palette(palette), characterSet(characterSet) {}

  std::string translate(const std::string &bytes) const;
  // The sequence that selects a PC text attribute.
  std::string colour(uint8_t attribute) const;
  std::string clearScreen() const { return "\x1b[2J\x1b[H"; }
  CharacterSet characters() const { return characterSet; }

private:
  const Palette &palette;
  CharacterSet characterSet;
};
