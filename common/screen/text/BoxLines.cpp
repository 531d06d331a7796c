#include "common/screen/text/BoxLines.h"

#include <cstring>

namespace {

constexpr BoxLines lineSets[4] = {
    {'\xda', '\xbf', '\xc0', '\xd9', '\xb3', '\xc4'}, // single
    {'\xc9', '\xbb', '\xc8', '\xbc', '\xba', '\xcd'}, // double
    {'\xd5', '\xb8', '\xd4', '\xbe', '\xb3', '\xcd'}, // double horizontal, single vertical
    {'\xd6', '\xb7', '\xd3', '\xbd', '\xba', '\xc4'}, // single horizontal, double vertical
};

constexpr int screenWidth = 80;

} // namespace

const BoxLines &boxLinesOf(int style) {
  switch (style & 0x0F) {
  case BoxStyle::doubleLine:
    return lineSets[1];
  case BoxStyle::doubleHorizontal:
    return lineSets[2];
  case BoxStyle::doubleVertical:
    return lineSets[3];
  default:
    return lineSets[0];
  }
}

int colourCodeCount(const char *text) {
  int count = 0;
  for (; *text != 0; ++text)
    if (isColourCode(static_cast<unsigned char>(*text)))
      ++count;
  return count;
}

int centredColumn(const char *text) {
  int length = static_cast<int>(std::strlen(text));
  int column = (screenWidth - length + colourCodeCount(text)) / 2 + 1;
  return column < 1 ? 1 : column; // a text wider than the screen starts at the left edge
}
