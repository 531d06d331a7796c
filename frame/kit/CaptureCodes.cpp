#include "frame/kit/CaptureCodes.h"

namespace {
// PC colour order (blue, green, cyan, red, ...) to ANSI colour numbers (red, green, ...).
constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
} // namespace

std::string captureGotoXY(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string captureClearEol() {
  return "\x1b[K";
}

std::string ansiAttribute(uint8_t attribute) {
  std::string out = "\x1b[0";
  if (attribute & 0x08)
    out += ";1";
  if (attribute & 0x80)
    out += ";5";
  out += ";3" + std::to_string(ansiColour[attribute & 7]);
  out += ";4" + std::to_string(ansiColour[(attribute >> 4) & 7]);
  out += "m";
  return out;
}
