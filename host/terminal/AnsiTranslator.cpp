#include "host/terminal/AnsiTranslator.h"

#include "frame/kit/CaptureCodes.h"
#include "host/terminal/Cp437.h"

#include <cstdint>
#include <cstring>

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
  if (bytes.size() > 8)
    out.reserve(bytes.size() + bytes.size() / 16 + 16); // short texts fit the string itself
  const char *data = bytes.data();
  size_t size = bytes.size();
  const bool utf8 = characterSet == CharacterSet::Utf8;
  for (size_t i = 0; i < size;) {
    size_t run = i;
    // Eight bytes at a time while none of them needs a look: no byte below 0x20, and none from
    // 0x7F on (UTF-8) or no 0x7F (raw CP437).
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    while (run < size) {
      if (run + 8 <= size) {
        std::uint64_t word;
        std::memcpy(&word, data + run, sizeof word);
        std::uint64_t below = (word - 0x20 * ones) & ~word & highs;
        std::uint64_t other = utf8 ? ((word + ones) | word) & highs
                                   : ((word ^ 0x7F * ones) - ones) & ~(word ^ 0x7F * ones) & highs;
        if ((below | other) == 0) {
          run += 8;
          continue;
        }
      }
      // A word with a byte to look at: one byte on, then words again.
      if (!passes[static_cast<unsigned char>(data[run])])
        break;
      ++run;
    }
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
