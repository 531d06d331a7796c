#pragma once
// How a host records the output calls of a plug-in that are not text, in a capture of the bytes
// the plug-in sent (tvxhost run --output, the test host of frame/testing); header only, so that
// plug-in tests build their expected captures with it. Texts and HostPutChar are recorded as they
// are, control bytes and CP437 unchanged; HostSetColorCode(k) is recorded as the byte k, like a
// colour code inside a text. The rest become ANSI sequences:
//   HostGotoXY(column, row)  ESC [ row ; column H
//   HostClearEol()           ESC [ K
//   HostSetColor(attribute)  ESC [ 0 {;1} {;5} ;3f ;4b m   (1 bright foreground, 5 blink,
//                            f and b the ANSI colour numbers of the attribute's colours)
#include <cstdint>
#include <string>

inline std::string captureGotoXY(int column, int row) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

inline std::string captureClearEol() {
  return "\x1b[K";
}

// The ANSI select-graphic sequence of a PC text attribute (foreground + 16 * background).
inline std::string ansiAttribute(uint8_t attribute) {
  // PC colour order (blue, green, cyan, red, ...) to ANSI colour numbers (red, green, ...).
  constexpr int ansiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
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
