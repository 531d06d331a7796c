/*
 * Draws boxes, centred lines, prompts and the spinner by sending cursor moves, colour codes and
 * text to the host's output services. Line sets, centring and spinner timing come from the common
 * text helpers, which decide what to send while this code decides where. No state is kept here;
 * each call leaves the cursor where its last output ended.
 */
#include "frame/screen/Screen.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "common/HostUserRecord.h"
#include "frame/HostData.h"
#include "frame/HostServices.h"

namespace {

constexpr int centredTextSize = 128; // 127 characters and the NUL
constexpr char enterKey[] = "\r";

void sendLine(char left, char horizontal, char right, int width) {
  std::string line(1, left);
  line.append(width > 0 ? width : 0, horizontal);
  line += right;
  HostPrintf("%s", line.c_str());
}

} // namespace

// The literal is split before ENTER because a hex escape takes in every hex digit after it, E
// included.
const char pressEnterPrompt[] = "                          \x07Press [\x04"
                                "ENTER\x07]  to continue.";

void drawBox(int left, int top, int right, int bottom, int colourCode, int style) {
  const BoxLines &lines = boxLinesOf(style);
  // Columns between the sides: 2 to 79 leaves 76. A negative width counts as none in sendLine.
  int inside = right - left - 1;
  HostSetColorCode(static_cast<int16_t>(colourCode));
  HostGotoXY(static_cast<int16_t>(left), static_cast<int16_t>(top));
  sendLine(lines.topLeft, lines.horizontal, lines.topRight, inside);
  HostGotoXY(static_cast<int16_t>(left), static_cast<int16_t>(bottom));
  sendLine(lines.bottomLeft, lines.horizontal, lines.bottomRight, inside);
  for (int row = top + 1; row < bottom; ++row) {
    HostGotoXY(static_cast<int16_t>(left), static_cast<int16_t>(row));
    if (boxIsFilled(style)) {
      sendLine(lines.vertical, ' ', lines.vertical, inside);
    } else {
      // Jumping to the right side instead of sending blanks keeps what already stands inside the
      // box.
      HostPutChar(static_cast<uint8_t>(lines.vertical));
      HostGotoXY(static_cast<int16_t>(right), static_cast<int16_t>(row));
      HostPutChar(static_cast<uint8_t>(lines.vertical));
    }
  }
}

void printCentred(int row, const char *format, ...) {
  char text[centredTextSize];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  HostGotoXY(static_cast<int16_t>(centredColumn(text)), static_cast<int16_t>(row));
  // Sent through "%s" so that a percent sign in the finished text is not formatted again.
  HostPrintf("%s", text);
}

void clearRows(int first, int last) {
  for (int row = first; row <= last; ++row) {
    HostGotoXY(1, static_cast<int16_t>(row));
    HostClearEol();
  }
}

void pressEnter(int row) {
  if (row != 0) {
    if (row != -1)
      HostGotoXY(1, static_cast<int16_t>(row));
    HostPrintf("%s", pressEnterPrompt);
  }
  HostWaitKey(enterKey);
}

void setColour(int foreground, int background) {
  // The cast drops the bits above 8: 15 and 31 give 0x1FF, sent as 0xFF.
  HostSetColor(static_cast<int16_t>(static_cast<uint8_t>(foreground | background * 16)));
}

bool hasGraphics() {
  uint8_t *record = hostUserRecord();
  return record != nullptr && HostUserRecord(record).hasGraphics();
}

void spin() {
  char mark = spinnerStep();
  if (mark == 0)
    return;
  HostPutChar('\b');
  HostPutChar(static_cast<uint8_t>(mark));
}
