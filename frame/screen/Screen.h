#pragma once
// The screen helpers of the plug-ins: boxes, centred lines, clearing rows, the Enter pause,
// colours, the graphics test and the spinner, all through the host's output services. The
// banner texts (and the standard-output spinner for programs) come from
// common/screen/text/, which needs no host.
#include <cstdint>

#include "common/screen/text/Banner.h"
#include "common/screen/text/BoxLines.h"
#include "common/screen/text/Spinner.h"

// The text of the Enter pause.
extern const char pressEnterPrompt[];

// A box from (left, top) to (right, bottom), 1-based columns and rows, in the colour code
// (HostSetColorCode) and line style of common/screen/text/BoxLines.h. Without the fill bit the
// inside is left as it was.
void drawBox(int left, int top, int right, int bottom, int colourCode, int style);

// Formats into a text of at most 127 characters and prints it centred on the row (colour codes
// take no room).
void printCentred(int row, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Clears rows first to last, inclusive: column 1, then clear to the end of the line.
void clearRows(int first, int last);

// Waits for Enter. Row 0 prints nothing first, row -1 prints the prompt at the cursor, any
// other row prints it at column 1 of that row.
void pressEnter(int row);

// HostSetColor with foreground | background * 16 (8 bits).
void setColour(int foreground, int background);

// Whether the current caller's terminal shows ANSI or AVATAR graphics (terminal flags 0x6002).
bool hasGraphics();

// One step of the program's spinner through the host: a backspace, then the next mark (nothing
// when less than two ticks passed).
void spin();
