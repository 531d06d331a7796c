#pragma once
// How a host records the output calls of a plug-in that are not text, in a capture of the bytes
// the plug-in sent (tvxhost run --output, the test host of frame/testing). Texts and HostPutChar
// are recorded as they are, control bytes and CP437 unchanged; HostSetColorCode(k) is recorded
// as the byte k, like a colour code inside a text. The rest become ANSI sequences:
//   HostGotoXY(column, row)  ESC [ row ; column H
//   HostClearEol()           ESC [ K
//   HostSetColor(attribute)  ESC [ 0 {;1} {;5} ;3f ;4b m   (1 bright foreground, 5 blink,
//                            f and b the ANSI colour numbers of the attribute's colours)
#include <cstdint>
#include <string>

std::string captureGotoXY(int column, int row);
std::string captureClearEol();
// The ANSI select-graphic sequence of a PC text attribute (foreground + 16 * background).
std::string ansiAttribute(uint8_t attribute);
