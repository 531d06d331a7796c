#pragma once
// The host services a plug-in calls. Each stub calls entry k of the host-call table (the number
// in brackets, see contract/HostCallTable.h). Integer widths are the host's: int16_t for int and
// int32_t for long. Formats follow the host's printf: %d, %u, %x and %c take a 16-bit value,
// %ld, %lu and %lx a 32-bit one.
//
// Output texts may contain the control bytes 0x01-0x07 and 0x11-0x17 (colour codes, no room on
// the screen), 0x08 (backspace), 0x09 (wait for Enter), 0x0A (end of line) and 0x0C (clear the
// screen).
//
// When the caller hangs up or the time runs out while a service runs, the host ends the plug-in's
// run entry at once: the service does not come back, the exit entry still runs. Services called
// after that (from destructors) return at once with empty answers.
#include "contract/HostCallTable.h"

#include <cstdint>

// Output
int16_t HostPrintf(const char *format, ...);              // [27] the count of bytes written
void HostPutChar(int16_t character);                      // [23]
void HostGotoXY(int16_t column, int16_t row);             // [188] from 1, 1
void HostSetColor(int16_t colour);                        // [189] foreground + 16 * background
void HostSetColorCode(int16_t code);                      // [130] colour code 1-7
void HostClearEol();                                      // [192] clear to the end of the line
int16_t HostShowFile(const char *name, int16_t, int16_t); // [160] screen file, no extension;
                                                          // nonzero when it was shown
const char *FormatText(const char *format, ...);          // [128] in a host buffer, valid until
                                                          // the next call
void HostRawOutput(int16_t on);                           // [202] 0: texts pass unchanged
void HostPagingSwitch(int16_t on);                        // [205] 0: no More prompt
int16_t HostRipActive();                                  // [204] nonzero for RIPscrip callers

// Input
int16_t HostInput(char *buffer, int16_t maximumLength, int16_t mode); // [134] mode 0 text, 3
                                                                      // digits; the length
int16_t HostWaitKey(const char *keys);    // [133] the key pressed, upper case, one of keys
int16_t HostAskYesNo(int16_t defaultYes); // [178] 1 for yes
int16_t HostPollKey();                    // [179] a waiting key, or 0 at once

// Listings
void HostResetLines();   // [181] before the first line
int16_t HostMoreCheck(); // [182] after each line: 0 when the caller stops at the More prompt
void HostStopKeysOn();   // [147]
void HostStopKeysOff();  // [148]
int16_t HostStopCheck(); // [149] nonzero once the stop key was pressed

// Time
int16_t HostTimeLeft();               // [141] minutes left today
void HostAdjustTime(int16_t minutes); // [140] adds to the time left
int16_t HostMaxTimeLeft();            // [210] the most minutes the time left may reach

// Users
int16_t HostReadUser(uint8_t *record, int32_t recordNumber); // [163] 1331 bytes; nonzero = read
int16_t HostWriteUser(const uint8_t *record); // [164] writes back a record read before
void HostUserChanged();                       // [162] after changing the caller's time, kbytes
                                              // or record
int16_t HostFuzzyMatch(const char *text, const char *pattern, int16_t percentage); // [185] > 0
                                                                                   // on a match

// Messages
int16_t HostAreaCount();                             // [195] highest area number
int16_t HostReadArea(int16_t area, uint8_t *record); // [138] nonzero when defined
int16_t HostCheckAccess(const uint8_t *requirement); // [143] 6 bytes; nonzero when met
int32_t HostHighestMessage(int16_t area);            // [208]
int32_t HostMessageCount(int16_t area);              // [209]
int32_t HostGetLastRead(int16_t area, int32_t user); // [197]
void HostSetLastRead(int16_t area, int32_t user, int32_t message); // [198]
int16_t HostFirstMessage(uint8_t *message, int16_t area, int16_t direction,
                         int32_t from);                                       // [170]
int16_t HostNextMessage(uint8_t *message, int16_t area, int16_t direction);   // [171]
int16_t HostMessageText(const uint8_t *message, char *text, int16_t maximum); // [184]
void HostSetMessageText(const char *text);                                    // [166]
int16_t HostRunEditor();                                                      // [139]
int16_t HostPostMessage(const char *from, const char *to, const char *subject, int16_t area,
                        int16_t isPrivate); // [137] -1 on failure
// [211] the number of the message the next HostPostMessage replies to, in the same area (0 for
// none); HostPostMessage uses it once. A host without it answers nothing and keeps no reply-to.
void HostSetReplyTo(int32_t number);
// [212] the whole sender, recipient or subject (HostCall::fieldFrom, fieldTo, fieldSubject) of
// the message a record names, however long, cut to maximum - 1 characters; the length. A host
// without it answers 0: the record's fields are all there is.
int16_t HostMessageField(const uint8_t *message, int16_t field, char *text, int16_t maximum);
// [213] posts the text set with HostSetMessageText as the plug-in's own notice (a bank's
// automatic message): the area must exist, but the caller's write access to it is not asked,
// since the caller did not write it. -1 on failure; a host without it answers 0 and posts
// nothing.
int16_t HostPostNotice(const char *from, const char *to, const char *subject, int16_t area,
                       int16_t isPrivate);

// Other
int16_t HostRunFunction(int16_t number, const char *option); // [131]
void HostLog(int16_t level, const char *format, ...);        // [135] 0 error, 1 event
void HostRegisterHandler(int16_t kind, HostEventHandler handler, void *data); // [146]
