/*
 * Maps colour codes to PC text attributes through a table that starts with defaults and can be
 * overlaid line by line from a palette file. Reading and changing an entry both go through
 * isColourCode, so the table's unused slots stay zero and are never answered. A file line that
 * does not parse leaves the entries as they were.
 */
#include "host/terminal/Palette.h"

#include <cstdlib>
#include <fstream>

Palette::Palette() : attributes{} {
  // 1 errors and warnings, 2 confirmations, 3 values, 4 keys and highlights, 5 notices,
  // 6 headings and descriptions, 7 ordinary text; 0x11-0x17 the same on a coloured background.
  const uint8_t defaults[7] = {0x0C, 0x0A, 0x0E, 0x0B, 0x0D, 0x0F, 0x07};
  const uint8_t backgrounds[7] = {0x4E, 0x2F, 0x1E, 0x3F, 0x5F, 0x1F, 0x70};
  for (int i = 0; i < 7; ++i) {
    attributes[1 + i] = defaults[i];
    attributes[0x11 + i] = backgrounds[i];
  }
}

uint8_t Palette::attribute(uint8_t code) const {
  return isColourCode(code) ? attributes[code] : 0x07;
}

void Palette::setAttribute(uint8_t code, uint8_t attribute) {
  if (isColourCode(code))
    attributes[code] = attribute;
}

bool Palette::load(const std::string &linuxPath) {
  std::ifstream in(linuxPath);
  if (!in)
    return false;
  std::string line;
  while (std::getline(in, line)) {
    size_t hash = line.find('#');
    if (hash != std::string::npos)
      line.resize(hash);
    size_t equals = line.find('=');
    if (equals == std::string::npos)
      continue;
    char *end = nullptr;
    std::string codeText = line.substr(0, equals);
    std::string valueText = line.substr(equals + 1);
    long code = std::strtol(codeText.c_str(), &end, 0);
    if (end == codeText.c_str())
      continue;
    long value = std::strtol(valueText.c_str(), &end, 0);
    // Checked before the casts: 0x10C would otherwise shrink to 0x0C and pass as a valid
    // attribute.
    if (end == valueText.c_str() || value < 0 || value > 0xFF || code < 0 || code > 0x17)
      continue;
    setAttribute(static_cast<uint8_t>(code), static_cast<uint8_t>(value));
  }
  return true;
}
