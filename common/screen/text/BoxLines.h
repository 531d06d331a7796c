#pragma once
// The CP437 line characters of boxes, and where a centred line starts.
#include <cstdint>

// One set of box characters.
struct BoxLines {
  char topLeft, topRight, bottomLeft, bottomRight, vertical, horizontal;
};

// Box styles: the low four bits pick the line set, bit 0x80 fills the inside with spaces.
namespace BoxStyle {
constexpr int single = 1;           // set 0
constexpr int doubleLine = 2;       // set 1
constexpr int doubleHorizontal = 4; // set 2: double horizontal, single vertical
constexpr int doubleVertical = 8;   // set 3: single horizontal, double vertical
constexpr int fill = 0x80;
} // namespace BoxStyle

// The line set of a style: 1 -> single, 2 -> double, 4 -> double horizontal, 8 -> double
// vertical; any other value of the low four bits -> single.
const BoxLines &boxLinesOf(int style);
inline bool boxIsFilled(int style) {
  return (style & BoxStyle::fill) != 0;
}

// Colour codes (0x01-0x07, 0x11-0x17) take no room on the screen.
inline bool isColourCode(unsigned char c) {
  return (c >= 0x01 && c <= 0x07) || (c >= 0x11 && c <= 0x17);
}
int colourCodeCount(const char *text);

// The 1-based column where a text starts when centred on an 80-column line:
// (80 - length + colour codes) / 2 + 1, at least 1.
int centredColumn(const char *text);
