#include "host/services/ServiceTable.h"

#include <type_traits>

namespace {

Session *session = nullptr;
const PluginHeader *module = nullptr;
bool exitTaken = false;

// Called at the end of every service entry.
void leaveIfEnded() {
  if (session == nullptr || module == nullptr || exitTaken)
    return;
  SessionEnd reason = session->ended();
  if (reason == SessionEnd::None)
    return;
  exitTaken = true;
  // Back to the host as the run entry would return: 0 after a hang-up, -1 after a time-out.
  module->earlyExit(reason == SessionEnd::TimeOut ? EarlyExit::Failure : EarlyExit::Normal);
}

// S::call<&Session::method>(arguments...) for every non-variadic service.
template <auto Method> struct Entry;
template <typename Result, typename... Arguments, Result (Session::*Method)(Arguments...)>
struct Entry<Method> {
  static Result call(Arguments... arguments) {
    if (session == nullptr) {
      if constexpr (std::is_void_v<Result>)
        return;
      else
        return Result{};
    }
    if constexpr (std::is_void_v<Result>) {
      (session->*Method)(arguments...);
      leaveIfEnded();
    } else {
      Result result = (session->*Method)(arguments...);
      leaveIfEnded();
      return result;
    }
  }
};
template <typename Result, typename... Arguments, Result (Session::*Method)(Arguments...) const>
struct Entry<Method> {
  static Result call(Arguments... arguments) {
    return session != nullptr ? (session->*Method)(arguments...) : Result{};
  }
};

int16_t printfEntry(const char *format, va_list arguments) {
  if (session == nullptr)
    return 0;
  int16_t result = session->printf(format, arguments);
  leaveIfEnded();
  return result;
}

const char *formatTextEntry(const char *format, va_list arguments) {
  return session != nullptr ? session->formatText(format, arguments) : "";
}

void logEntry(int16_t level, const char *format, va_list arguments) {
  if (session != nullptr)
    session->log(level, format, arguments);
}

int16_t showFileEntry(const char *name, int16_t, int16_t) {
  if (session == nullptr)
    return 0;
  int16_t result = session->showFile(name);
  leaveIfEnded();
  return result;
}

// Numbers without a service.
int16_t unknownEntry() {
  return 0;
}

template <typename Function> void put(uintptr_t *table, HostCall::Number number, Function *f) {
  table[number] = reinterpret_cast<uintptr_t>(f);
}

} // namespace

void ServiceTable::activate(Session *newSession, const PluginHeader *newModule) {
  session = newSession;
  module = newModule;
  exitTaken = false;
}

Session *ServiceTable::active() {
  return session;
}

void ServiceTable::fill(uintptr_t *table) {
  using namespace HostCall;
  for (size_t i = 0; i < PluginFormat::hostCallCount; ++i)
    table[i] = reinterpret_cast<uintptr_t>(&unknownEntry);
  put<PutCharFunction>(table, PutChar, &Entry<&Session::putChar>::call);
  put<PrintfFunction>(table, Printf, &printfEntry);
  put<FormatTextFunction>(table, FormatText, &formatTextEntry);
  put<GotoXYFunction>(table, GotoXY, &Entry<&Session::gotoXY>::call);
  put<SetColorFunction>(table, SetColor, &Entry<&Session::setColor>::call);
  put<SetColorCodeFunction>(table, SetColorCode, &Entry<&Session::setColorCode>::call);
  put<ClearEolFunction>(table, ClearEol, &Entry<&Session::clearEol>::call);
  put<ShowFileFunction>(table, ShowFile, &showFileEntry);
  put<RawOutputFunction>(table, RawOutput, &Entry<&Session::rawOutput>::call);
  put<PagingSwitchFunction>(table, PagingSwitch, &Entry<&Session::pagingSwitch>::call);
  put<RipActiveFunction>(table, RipActive, &Entry<&Session::ripActive>::call);
  put<InputFunction>(table, Input, &Entry<&Session::input>::call);
  put<WaitKeyFunction>(table, WaitKey, &Entry<&Session::waitKey>::call);
  put<AskYesNoFunction>(table, AskYesNo, &Entry<&Session::askYesNo>::call);
  put<PollKeyFunction>(table, PollKey, &Entry<&Session::pollKey>::call);
  put<ResetLinesFunction>(table, ResetLines, &Entry<&Session::resetLines>::call);
  put<MoreCheckFunction>(table, MoreCheck, &Entry<&Session::moreCheck>::call);
  put<StopKeysOnFunction>(table, StopKeysOn, &Entry<&Session::stopKeysOn>::call);
  put<StopKeysOffFunction>(table, StopKeysOff, &Entry<&Session::stopKeysOff>::call);
  put<StopCheckFunction>(table, StopCheck, &Entry<&Session::stopCheck>::call);
  put<TimeLeftFunction>(table, TimeLeft, &Entry<&Session::timeLeft>::call);
  put<AdjustTimeFunction>(table, AdjustTime, &Entry<&Session::adjustTime>::call);
  put<MaxTimeLeftFunction>(table, MaxTimeLeft, &Entry<&Session::maxTimeLeft>::call);
  put<ReadUserFunction>(table, ReadUser, &Entry<&Session::readUser>::call);
  put<WriteUserFunction>(table, WriteUser, &Entry<&Session::writeUser>::call);
  put<UserChangedFunction>(table, UserChanged, &Entry<&Session::userChanged>::call);
  put<FuzzyMatchFunction>(table, FuzzyMatch, &Entry<&Session::fuzzyMatch>::call);
  put<CheckAccessFunction>(table, CheckAccess, &Entry<&Session::checkAccess>::call);
  put<AreaCountFunction>(table, AreaCount, &Entry<&Session::areaCount>::call);
  put<ReadAreaFunction>(table, ReadArea, &Entry<&Session::readArea>::call);
  put<HighestMessageFunction>(table, HighestMessage, &Entry<&Session::highestMessage>::call);
  put<MessageCountFunction>(table, MessageCount, &Entry<&Session::messageCount>::call);
  put<GetLastReadFunction>(table, GetLastRead, &Entry<&Session::getLastRead>::call);
  put<SetLastReadFunction>(table, SetLastRead, &Entry<&Session::setLastRead>::call);
  put<FirstMessageFunction>(table, FirstMessage, &Entry<&Session::firstMessage>::call);
  put<NextMessageFunction>(table, NextMessage, &Entry<&Session::nextMessage>::call);
  put<MessageTextFunction>(table, MessageText, &Entry<&Session::messageText>::call);
  put<SetMessageTextFunction>(table, SetMessageText, &Entry<&Session::setMessageText>::call);
  put<SetReplyToFunction>(table, SetReplyTo, &Entry<&Session::setReplyTo>::call);
  put<MessageFieldFunction>(table, MessageField, &Entry<&Session::messageField>::call);
  put<RunEditorFunction>(table, RunEditor, &Entry<&Session::runEditor>::call);
  put<PostMessageFunction>(table, PostMessage, &Entry<&Session::postMessage>::call);
  put<PostNoticeFunction>(table, PostNotice, &Entry<&Session::postNotice>::call);
  put<RunFunctionFunction>(table, RunFunction, &Entry<&Session::runFunction>::call);
  put<LogFunction>(table, Log, &logEntry);
  put<RegisterHandlerFunction>(table, RegisterHandler, &Entry<&Session::registerHandler>::call);
}
