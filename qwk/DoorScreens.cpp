/*
 * Draws the title boxes and menus through HostPrintf and reads no keys: Door waits for the key
 * after each menu. The keys shown here therefore have to agree with mainKeys and configKeys there.
 * Both menus begin with boxTitle, which clears the way for rows set in by a fixed number of
 * blanks.
 */
#include "qwk/DoorScreens.h"

#include "common/String.h"
#include "frame/HostServices.h"

namespace DoorScreens {

namespace {

// Inner width of the box. The title line fills it with two bars, six blanks and the title: 2 * 16
// + 6 + 38 = 76 for the banner and 2 * 22 + 6 + 26 = 76 for the configuration. A title of another
// length needs another bar width.
constexpr int boxWidth = 76;

void boxTitle(int barWidth, const char *title) {
  String bar('\xB0', barWidth);
  HostPrintf("\n\x0c\n\x07");
  HostPrintf("\xDA%s\xBF\n", String('\xC4', boxWidth).text());
  HostPrintf("\xB3\x07 %s  \x05%s\x07  %s \x07\xB3\n", bar.text(), title, bar.text());
  HostPrintf("\xC0%s\xD9\n", String('\xC4', boxWidth).text());
  HostPrintf("\n");
}

void indented(int blanks, const char *line) {
  // The line is passed as an argument, not as the format, so a percent sign in it is printed as it
  // stands.
  HostPrintf("%s%s", String(' ', blanks).text(), line);
}

} // namespace

void banner() {
  boxTitle(16, "Talvenix QWK Offline Mail Packer v2.00");
}

void mainMenu(bool packetCreated) {
  constexpr int indent = 25;
  banner();
  if (packetCreated)
    indented(27, "\x07(\x02Mail Packet Created\x07)\n\n");
  // The literal is split because a hex escape takes in every hex digit that follows: unsplit, the
  // C of Create would become part of the escape.
  indented(indent, "\x07[\x03P\x07] \x06"
                   "Create Mail Packet\n");
  indented(indent, "\x07[\x03K\x07] \x06Kill Mail Packet\n");
  HostPrintf("\n");
  indented(indent, "\x07[\x03"
                   "D\x07] \x06"
                   "Download Mail Packet\n");
  indented(indent, "\x07[\x03U\x07] \x06Upload Reply Packet\n");
  HostPrintf("\n");
  indented(indent, "\x07[\x03"
                   "C\x07] \x06"
                   "Configuration / Select Areas\n");
  HostPrintf("\n");
  indented(indent, "\x07[\x03X\x07] \x01"
                   "EXIT\n");
  // No line end here, so the key that Door echoes appears right behind the prompt.
  HostPrintf("\n\n\x07Make Your Choice: ");
}

void configMenu(const char *archiver, const char *protocol, uint16_t maximumMessages, bool qwke) {
  constexpr int indent = 23;
  boxTitle(22, "Talvenix QWK Configuration");
  // Rows that show a current value need a format of their own and cannot go through indented, so
  // they print these blanks themselves.
  String blanks(' ', indent);
  HostPrintf("%s\x07[\x03"
             "A\x07] \x06"
             "Archiver (\x03%s\x06)\n",
             blanks.text(), archiver);
  HostPrintf("%s\x07[\x03P\x07] \x06Protocol (\x03%s\x06)\n", blanks.text(), protocol);
  indented(indent, "\x07[\x03S\x07] \x06Select Areas\n");
  indented(indent, "\x07[\x03G\x07] \x06Select/Unselect All Areas\n");
  HostPrintf("%s\x07[\x03M\x07] \x06Maximum # messages per area (\x03%u\x06)\n", blanks.text(),
             maximumMessages);
  HostPrintf("%s\x07[\x03"
             "E\x07] \x06"
             "QWKE long headers and threads (\x03%s\x06)\n",
             blanks.text(), qwke ? "On" : "Off");
  HostPrintf("\n");
  indented(indent, "\x07[\x03-\x07] \x01MAIN MENU\n");
  HostPrintf("\n\n\x07Select: ");
}

} // namespace DoorScreens
