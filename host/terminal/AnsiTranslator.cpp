#include "host/terminal/AnsiTranslator.h"

#include "frame/kit/CaptureCodes.h"
#include "host/terminal/Cp437.h"

std::string AnsiTranslator::colour(uint8_t attribute) const {
  return ansiAttribute(attribute);
}

std::string AnsiTranslator::translate(const std::string &bytes) const {
  std::string out;
  out.reserve(bytes.size() + 16);
  for (unsigned char c : bytes) {
    if (Palette::isColourCode(c)) {
      out += colour(palette.attribute(c));
    } else if (c == 0x0C) {
      out += clearScreen();
    } else if (c == 0x0A) {
      out += "\r\n";
    } else if (c == 0x08 || c == 0x0D || c == 0x1B || (c >= 0x20 && c < 0x7F)) {
      out.push_back(static_cast<char>(c));
    } else if (c == 0x00 || c == 0x09) {
      // nothing to show
    } else if (characterSet == CharacterSet::Utf8) {
      out += cp437ToUtf8(c);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}
