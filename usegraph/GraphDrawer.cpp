/*
 * Turns a finished GraphRequest into output for the caller, in up to two forms that share one
 * scaleMaximum() result. drawGraph() sets the order: when the host reports RIPscrip, the text
 * built by ripScene() goes out first as raw output, then drawChart() writes the block chart row by
 * row from the top. Stop keys are off during the scene and on from the start of the chart. A false
 * answer from drawChart() ends the drawing there.
 */
#include "usegraph/GraphDrawer.h"

#include <cstdio>

#include "frame/HostServices.h"
#include "usegraph/GraphScale.h"

namespace {

// RIPscrip: screen set-up (mouse fields, windows, text window, write mode, font and button
// styles), the frame button, the title button, the graph area and the two axis lines.
const char ripStart[] = "!|1K|*|w0000000000|W00|Y00000100|1B00000200LK040F000B010900000F07000000\n"
                        "!|1U0A08H8880000<><>|1B000002007S040F000B010900000F07000000\n"
                        "!|1U0U0OGO1C0000<>\\\n";
const char ripTitleEnd[] =
    "<>\n"
    "!|1B000002007K040F000B010900000F07000000|1U0U1KGO7S0000<><>|c0F|="
    "00000003\n"
    "!|LGE741474|L2874281S|Y02000400|1B00000200LC020F000F080700000F07000000\n"
    "!|=00000001\n";
const char ripEnd[] = "!|w0012271510|#|#|#\n";
const char ripReset[] = "\n!|1K|*\n";

// The values belong together: ripBase is ripTop + ripHeight (70 + 180 = 250), and four steps of
// ripScaleStep cover that height, so the scale lines fall on its quarters.
constexpr int ripLeft = 90, ripRight = 570, ripBase = 250, ripTop = 70, ripHeight = 180;
constexpr int ripScaleStep = 45;

// Text chart.
constexpr char doubleHorizontal = '\xcd';
constexpr char doubleVertical = '\xba';
constexpr char fullBlock = '\xdb';
constexpr char lowerHalfBlock = '\xdc';
constexpr char scaleSeparator = '\xc4';
constexpr int chartRows = 16;
// Fits 24 columns of 3 characters and the closing separator: 24 * 3 + 1 = 73.
constexpr int borderWidth = 73;
constexpr int16_t plainColour = 7;   // light grey on black
constexpr int16_t barColourCode = 3; // colour code of bars on scale rows

// The four characters before the cross match the scale column of the rows (three digits and a
// blank), which puts the cross in line with their left border.
std::string border(char rightCorner) {
  std::string line(1, '\x07');
  line.append(4, doubleHorizontal);
  line += '\xce';
  line.append(borderWidth, doubleHorizontal);
  line += rightCorner;
  line += '\n';
  return line;
}

// The text is passed as an argument, not as the format, so a % in a title or label is not read as
// a conversion.
void sendText(const std::string &text) {
  HostPrintf("%s", text.c_str());
}

// The text chart; false when the caller stopped it.
bool drawChart(const GraphRequest &request, int32_t maximum) {
  HostStopKeysOn();
  HostPrintf("\n\x0c\x06 %-3s\x07\xba\x06 %s\n", request.unit.c_str(), request.title.c_str());
  if (HostStopCheck())
    return false;
  sendText(border('\xbb'));
  if (HostStopCheck())
    return false;
  for (int row = 0; row < chartRows; ++row) {
    bool scaleRow = row % 4 == 0;
    if (scaleRow) {
      HostPrintf("\x01%3d\x07 \xba", chartScaleLabel(row, maximum));
      HostSetColor(plainColour);
    } else {
      HostPrintf("    \x07\xba\x03");
    }
    char separator = scaleRow ? scaleSeparator : ' ';
    for (int column = 0; column < request.count; ++column) {
      HostPutChar(static_cast<uint8_t>(separator));
      ChartCell cell = chartCell(request.values[column], row, maximum);
      // An empty cell repeats the separator, so on scale rows the line runs on between the bars.
      char fill = cell == ChartCell::Full   ? fullBlock
                  : cell == ChartCell::Half ? lowerHalfBlock
                                            : separator;
      // The other rows select the bar colour once, at their start. A scale row is drawn in
      // plainColour, so each bar cell switches the colour and switches it back before the next
      // separator.
      bool coloured = scaleRow && cell != ChartCell::Empty;
      if (coloured)
        HostSetColorCode(barColourCode);
      // Starts at 1 because the separator has already used the first character of the column.
      for (int i = 1; i < request.columnWidth; ++i)
        HostPutChar(static_cast<uint8_t>(fill));
      if (coloured)
        HostSetColor(plainColour);
      if (HostStopCheck())
        return false;
    }
    HostPutChar(static_cast<uint8_t>(separator));
    HostPrintf("\x07\xba\n");
    if (HostStopCheck())
      return false;
  }
  sendText(border('\xb9'));
  if (HostStopCheck())
    return false;
  HostPrintf("    \xba\x06 %-72.72s\x07\xba\n", request.labels.c_str());
  return HostStopCheck() == 0;
}

} // namespace

std::string ripScene(const GraphRequest &request) {
  int32_t maximum = scaleMaximum(request.values, request.count);
  std::string scene = ripStart;
  scene += request.title + "\\\n";
  scene += ripTitleEnd;
  char number[16];
  for (int g = 0; g < 4; ++g) {
    int y = ripTop + ripScaleStep * g;
    scene += "!|c01|L" + megaNum(ripLeft) + megaNum(y) + megaNum(ripRight) + megaNum(y);
    scene += "\n!|c0E|@15" + megaNum(y - 5);
    // A maximum of 100 gives the labels 100, 75, 50 and 25 from the top line down.
    std::snprintf(number, sizeof number, "%5d\n", static_cast<int>(maximum - g * (maximum / 4)));
    scene += number;
  }
  scene += "!|c0F\n";
  int step = request.columnWidth * 6; // pixels per text column
  for (int i = 0; i < request.count; ++i) {
    int32_t value = request.values[i];
    if (value == 0)
      continue;
    // With maximum 100, a value of 50 has its top at 250 - 50 * 180 / 100 = 160, on the scale line
    // labelled 50. The right edge counts from 84 instead of 90, which leaves 6 pixels between
    // bars: at a step of 18, column 0 runs from 90 to 102. The product is 64-bit so that a large
    // value cannot overflow it, and the maximum is at least 4, so the division is never by zero.
    scene += "!|1U" + megaNum(ripLeft + i * step) +
             megaNum(static_cast<int32_t>(ripBase - int64_t{value} * ripHeight / maximum)) +
             megaNum(84 + (i + 1) * step) + megaNum(ripBase) + "0000<><>\n";
  }
  scene += "!|@2H79" + request.labels + "\n";
  scene += ripEnd;
  return scene;
}

void drawGraph(const GraphRequest &request) {
  bool rip = HostRipActive() != 0;
  if (rip) {
    HostStopKeysOff();
    HostRawOutput(0);
    sendText(ripScene(request));
    HostRawOutput(1);
    HostPagingSwitch(0);
  }
  if (!drawChart(request, scaleMaximum(request.values, request.count)))
    return;
  HostPagingSwitch(1);
  HostPrintf("\n\x07Press \x03[Enter]\x07 to continue.\t");
  if (rip)
    sendText(ripReset);
}
