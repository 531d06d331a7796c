#include "host/terminal/AnsiTranslator.h"

#include "frame/kit/CaptureCodes.h"
#include "host/terminal/Cp437.h"

std::string AnsiTranslator::colour(uint8_t attribute) const {
  return ansiAttribute(attribute);
}

namespace {

// Whether a byte goes out as it is: ESC, CR, backspace and the printable characters, and CP437
// characters when they are sent raw. Screens are mostly such bytes, so they are copied in runs.
struct PassTable {
  bool passes[2][256] = {};
  PassTable() {
    for (int set = 0; set < 2; ++set)
      for (int c = 0; c < 256; ++c)
        passes[set][c] = c == 0x08 || c == 0x0D || c == 0x1B || (c >= 0x20 && c < 0x7F) ||
                         (set == 0 && c >= 0x80);
  }
};
const PassTable passTable;

} // namespace

std::string AnsiTranslator::translate(const std::string &bytes) const {
  const bool *passes = passTable.passes[characterSet == CharacterSet::Utf8 ? 1 : 0];
  std::string out;
  out.reserve(bytes.size() + 16);
  const char *data = bytes.data();
  size_t size = bytes.size();
  for (size_t i = 0; i < size;) {
    size_t run = i;
    while (run < size && passes[static_cast<unsigned char>(data[run])])
      ++run;
    out.append(data + i, run - i);
    if (run == size)
      break;
    unsigned char c = static_cast<unsigned char>(data[run]);
    i = run + 1;
    if (Palette::isColourCode(c)) {
      out += colour(palette.attribute(c));
    } else if (c == 0x0C) {
      out += clearScreen();
    } else if (c == 0x0A) {
      out += "\r\n";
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
