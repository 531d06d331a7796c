#pragma once
// Turns the bytes a plug-in sends into what the caller's terminal gets: colour codes become ANSI
// colours of the palette, 0x0C clears the screen, 0x0A ends the line with CR LF, 0x08 moves back
// one column, and CP437 goes out raw (BBS terminals) or as UTF-8. ESC and the printable
// characters pass unchanged, so ANSI screens and RIPscrip pass as well. 0x09 (wait for Enter) is
// the session's business and never reaches the translator.
#include "host/terminal/Palette.h"

#include <cstddef>
#include <string>

enum class CharacterSet { Cp437, Utf8 };

class AnsiTranslator {
public:
  AnsiTranslator(const Palette &palette, CharacterSet characterSet)
      : palette(palette), characterSet(characterSet) {}

  std::string translate(const std::string &bytes) const;
  // True when every byte of the text would go out as it is but its line feeds, and every line
  // feed follows a carriage return: such a text with the CR of each CR LF left out (as screen
  // files are sent) translates back to the text itself.
  bool keepsCrLfText(const char *bytes, size_t size) const;
  // The sequence that selects a PC text attribute.
  std::string colour(uint8_t attribute) const;
  std::string clearScreen() const { return "\x1b[2J\x1b[H"; }
  CharacterSet characters() const { return characterSet; }

private:
  const Palette &palette;
  CharacterSet characterSet;
};
