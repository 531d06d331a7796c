#pragma once
// The host-call table: entry k holds the host's function for service k. The numbers and the
// function types below are the contract between the stubs of frame/HostServices.h and the host
// (and the test host of frame/testing). Integer widths are those of the host interface: 16-bit
// int (int16_t) and 32-bit long (int32_t). Variadic services take a va_list in the table.
//
// Services 0, 1, 2 and 8 (long multiply, divide, modulo, shift) and the standard C run-time the
// host lends are served by the platform's compiler and C library; they have no entries here.
#include <cstdarg>
#include <cstdint>

// Called by the host on an event registered with HostRegisterHandler; data is the pointer the
// plug-in gave with it (its "data segment").
using HostEventHandler = int16_t (*)(void *data);

namespace HostCall {

enum Number : uint16_t {
  PutChar = 23,
  Printf = 27,
  FormatText = 128,
  SetColorCode = 130,
  RunFunction = 131,
  WaitKey = 133,
  Input = 134,
  Log = 135,
  PostMessage = 137,
  ReadArea = 138,
  RunEditor = 139,
  AdjustTime = 140,
  TimeLeft = 141,
  CheckAccess = 143,
  RegisterHandler = 146,
  StopKeysOn = 147,
  StopKeysOff = 148,
  StopCheck = 149,
  ShowFile = 160,
  UserChanged = 162,
  ReadUser = 163,
  WriteUser = 164,
  SetMessageText = 166,
  FirstMessage = 170,
  NextMessage = 171,
  AskYesNo = 178,
  PollKey = 179,
  ResetLines = 181,
  MoreCheck = 182,
  MessageText = 184,
  FuzzyMatch = 185,
  GotoXY = 188,
  SetColor = 189,
  ClearEol = 192,
  AreaCount = 195,
  GetLastRead = 197,
  SetLastRead = 198,
  RawOutput = 202,
  RipActive = 204,
  PagingSwitch = 205,
  HighestMessage = 208,
  MessageCount = 209,
  MaxTimeLeft = 210,
  // Services of this host beyond the classic table.
  SetReplyTo = 211,
  MessageField = 212,
  PostNotice = 213,
};

// Kinds of HostRegisterHandler.
constexpr int16_t eventSessionEnd = 7; // hang-up or time-out, before the module is unloaded

// Fields of HostMessageField.
constexpr int16_t fieldFrom = 0;
constexpr int16_t fieldTo = 1;
constexpr int16_t fieldSubject = 2;

// Modes of HostInput.
constexpr int16_t inputText = 0;
constexpr int16_t inputDigits = 3;

// Function numbers of HostRunFunction.
constexpr int16_t functionRunProgram = 7;
constexpr int16_t functionSelectAreas = 28;
constexpr int16_t functionDownload = 32;
constexpr int16_t functionUpload = 33;
constexpr int16_t functionSelectAllAreas = 44;
// This host's own: the next HostPostMessage skips a message that its area already holds (same
// sender, recipient, subject and text) and answers postDuplicate for it. Another host answers
// -1 to the function, and then posts as always.
constexpr int16_t functionSkipDuplicatePost = 61;
constexpr int16_t postDuplicate = -2;

// The function type of every entry.
using PutCharFunction = void(int16_t character);
using PrintfFunction = int16_t(const char *format, va_list arguments);
using FormatTextFunction = const char *(const char *format, va_list arguments);
using SetColorCodeFunction = void(int16_t code);
using RunFunctionFunction = int16_t(int16_t number, const char *option);
using WaitKeyFunction = int16_t(const char *keys);
using InputFunction = int16_t(char *buffer, int16_t maximumLength, int16_t mode);
using LogFunction = void(int16_t level, const char *format, va_list arguments);
using PostMessageFunction = int16_t(const char *from, const char *to, const char *subject,
                                    int16_t area, int16_t isPrivate);
using ReadAreaFunction = int16_t(int16_t area, uint8_t *record);
using RunEditorFunction = int16_t();
using AdjustTimeFunction = void(int16_t minutes);
using TimeLeftFunction = int16_t();
using CheckAccessFunction = int16_t(const uint8_t *requirement);
using RegisterHandlerFunction = void(int16_t kind, HostEventHandler handler, void *data);
using StopKeysOnFunction = void();
using StopKeysOffFunction = void();
using StopCheckFunction = int16_t();
using ShowFileFunction = int16_t(const char *name, int16_t, int16_t);
using UserChangedFunction = void();
using ReadUserFunction = int16_t(uint8_t *record, int32_t recordNumber);
using WriteUserFunction = int16_t(const uint8_t *record);
using SetMessageTextFunction = void(const char *text);
using FirstMessageFunction = int16_t(uint8_t *message, int16_t area, int16_t direction,
                                     int32_t from);
using NextMessageFunction = int16_t(uint8_t *message, int16_t area, int16_t direction);
using AskYesNoFunction = int16_t(int16_t defaultYes);
using PollKeyFunction = int16_t();
using ResetLinesFunction = void();
using MoreCheckFunction = int16_t();
using MessageTextFunction = int16_t(const uint8_t *message, char *text, int16_t maximum);
using FuzzyMatchFunction = int16_t(const char *text, const char *pattern, int16_t percentage);
using GotoXYFunction = void(int16_t column, int16_t row);
using SetColorFunction = void(int16_t colour);
using ClearEolFunction = void();
using AreaCountFunction = int16_t();
using GetLastReadFunction = int32_t(int16_t area, int32_t user);
using SetLastReadFunction = void(int16_t area, int32_t user, int32_t message);
using RawOutputFunction = void(int16_t on);
using RipActiveFunction = int16_t();
using PagingSwitchFunction = void(int16_t on);
using HighestMessageFunction = int32_t(int16_t area);
using MessageCountFunction = int32_t(int16_t area);
using MaxTimeLeftFunction = int16_t();
using SetReplyToFunction = void(int32_t number);
using MessageFieldFunction = int16_t(const uint8_t *message, int16_t field, char *text,
                                     int16_t maximum);
using PostNoticeFunction = int16_t(const char *from, const char *to, const char *subject,
                                   int16_t area, int16_t isPrivate);

} // namespace HostCall
