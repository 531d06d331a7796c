// One stub per host service: each calls entry k of the host-call table. An entry the host has
// not filled (still the module's pattern, or empty) is not called: the stub answers 0 or
// nothing, so a module can never jump to the pattern address.
#include "frame/HostServices.h"

#include "contract/PluginHeader.h"

#include <type_traits>

namespace {

using namespace HostCall;

template <typename Function> Function *hostEntry(Number number) {
  uintptr_t value = tvxHostCallTable[number];
  if (value == 0 || value == PluginFormat::emptyTableEntry)
    return nullptr;
  return reinterpret_cast<Function *>(value);
}

template <typename Function, typename... Arguments>
auto callHost(Number number, Arguments... arguments) {
  using Result = std::invoke_result_t<Function *, Arguments...>;
  Function *function = hostEntry<Function>(number);
  if constexpr (std::is_void_v<Result>) {
    if (function != nullptr)
      function(arguments...);
  } else {
    return function != nullptr ? function(arguments...) : Result{};
  }
}

char emptyText[1] = "";

} // namespace

int16_t HostPrintf(const char *format, ...) {
  auto *function = hostEntry<PrintfFunction>(Printf);
  if (function == nullptr)
    return 0;
  va_list arguments;
  va_start(arguments, format);
  int16_t result = function(format, arguments);
  va_end(arguments);
  return result;
}

const char *FormatText(const char *format, ...) {
  auto *function = hostEntry<FormatTextFunction>(HostCall::FormatText);
  if (function == nullptr) {
    emptyText[0] = 0;
    return emptyText;
  }
  va_list arguments;
  va_start(arguments, format);
  const char *result = function(format, arguments);
  va_end(arguments);
  return result;
}

void HostLog(int16_t level, const char *format, ...) {
  auto *function = hostEntry<LogFunction>(Log);
  if (function == nullptr)
    return;
  va_list arguments;
  va_start(arguments, format);
  function(level, format, arguments);
  va_end(arguments);
}

void HostPutChar(int16_t character) {
  callHost<PutCharFunction>(PutChar, character);
}
void HostGotoXY(int16_t column, int16_t row) {
  callHost<GotoXYFunction>(GotoXY, column, row);
}
void HostSetColor(int16_t colour) {
  callHost<SetColorFunction>(SetColor, colour);
}
void HostSetColorCode(int16_t code) {
  callHost<SetColorCodeFunction>(SetColorCode, code);
}
void HostClearEol() {
  callHost<ClearEolFunction>(ClearEol);
}
int16_t HostShowFile(const char *name, int16_t first, int16_t second) {
  return callHost<ShowFileFunction>(ShowFile, name, first, second);
}
void HostRawOutput(int16_t on) {
  callHost<RawOutputFunction>(RawOutput, on);
}
void HostPagingSwitch(int16_t on) {
  callHost<PagingSwitchFunction>(PagingSwitch, on);
}
int16_t HostRipActive() {
  return callHost<RipActiveFunction>(RipActive);
}

int16_t HostInput(char *buffer, int16_t maximumLength, int16_t mode) {
  return callHost<InputFunction>(Input, buffer, maximumLength, mode);
}
int16_t HostWaitKey(const char *keys) {
  return callHost<WaitKeyFunction>(WaitKey, keys);
}
int16_t HostAskYesNo(int16_t defaultYes) {
  return callHost<AskYesNoFunction>(AskYesNo, defaultYes);
}
int16_t HostPollKey() {
  return callHost<PollKeyFunction>(PollKey);
}

void HostResetLines() {
  callHost<ResetLinesFunction>(ResetLines);
}
int16_t HostMoreCheck() {
  return callHost<MoreCheckFunction>(MoreCheck);
}
void HostStopKeysOn() {
  callHost<StopKeysOnFunction>(StopKeysOn);
}
void HostStopKeysOff() {
  callHost<StopKeysOffFunction>(StopKeysOff);
}
int16_t HostStopCheck() {
  return callHost<StopCheckFunction>(StopCheck);
}

int16_t HostTimeLeft() {
  return callHost<TimeLeftFunction>(TimeLeft);
}
void HostAdjustTime(int16_t minutes) {
  callHost<AdjustTimeFunction>(AdjustTime, minutes);
}
int16_t HostMaxTimeLeft() {
  return callHost<MaxTimeLeftFunction>(MaxTimeLeft);
}

int16_t HostReadUser(uint8_t *record, int32_t recordNumber) {
  return callHost<ReadUserFunction>(ReadUser, record, recordNumber);
}
int16_t HostWriteUser(const uint8_t *record) {
  return callHost<WriteUserFunction>(WriteUser, record);
}
void HostUserChanged() {
  callHost<UserChangedFunction>(UserChanged);
}
int16_t HostFuzzyMatch(const char *text, const char *pattern, int16_t percentage) {
  return callHost<FuzzyMatchFunction>(FuzzyMatch, text, pattern, percentage);
}

int16_t HostAreaCount() {
  return callHost<AreaCountFunction>(AreaCount);
}
int16_t HostReadArea(int16_t area, uint8_t *record) {
  return callHost<ReadAreaFunction>(ReadArea, area, record);
}
int16_t HostCheckAccess(const uint8_t *requirement) {
  return callHost<CheckAccessFunction>(CheckAccess, requirement);
}
int32_t HostHighestMessage(int16_t area) {
  return callHost<HighestMessageFunction>(HighestMessage, area);
}
int32_t HostMessageCount(int16_t area) {
  return callHost<MessageCountFunction>(MessageCount, area);
}
int32_t HostGetLastRead(int16_t area, int32_t user) {
  return callHost<GetLastReadFunction>(GetLastRead, area, user);
}
void HostSetLastRead(int16_t area, int32_t user, int32_t message) {
  callHost<SetLastReadFunction>(SetLastRead, area, user, message);
}
int16_t HostFirstMessage(uint8_t *message, int16_t area, int16_t direction, int32_t from) {
  return callHost<FirstMessageFunction>(FirstMessage, message, area, direction, from);
}
int16_t HostNextMessage(uint8_t *message, int16_t area, int16_t direction) {
  return callHost<NextMessageFunction>(NextMessage, message, area, direction);
}
int16_t HostMessageText(const uint8_t *message, char *text, int16_t maximum) {
  return callHost<MessageTextFunction>(MessageText, message, text, maximum);
}
void HostSetMessageText(const char *text) {
  callHost<SetMessageTextFunction>(SetMessageText, text);
}
int16_t HostRunEditor() {
  return callHost<RunEditorFunction>(RunEditor);
}
int16_t HostPostMessage(const char *from, const char *to, const char *subject, int16_t area,
                        int16_t isPrivate) {
  return callHost<PostMessageFunction>(PostMessage, from, to, subject, area, isPrivate);
}
void HostSetReplyTo(int32_t number) {
  callHost<SetReplyToFunction>(SetReplyTo, number);
}
int16_t HostMessageField(const uint8_t *message, int16_t field, char *text, int16_t maximum) {
  return callHost<MessageFieldFunction>(MessageField, message, field, text, maximum);
}
int16_t HostPostNotice(const char *from, const char *to, const char *subject, int16_t area,
                       int16_t isPrivate) {
  return callHost<PostNoticeFunction>(PostNotice, from, to, subject, area, isPrivate);
}

int16_t HostRunFunction(int16_t number, const char *option) {
  return callHost<RunFunctionFunction>(RunFunction, number, option);
}
void HostRegisterHandler(int16_t kind, HostEventHandler handler, void *data) {
  callHost<RegisterHandlerFunction>(RegisterHandler, kind, handler, data);
}
