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

// Whether a service may end the plug-in's run when the session has ended meanwhile. Formatting
// into a buffer and the log never do: they send nothing to the caller.
template <auto Method> constexpr bool leavesWhenEnded = true;
template <> constexpr bool leavesWhenEnded<&Session::formatText> = false;
template <> constexpr bool leavesWhenEnded<&Session::log> = false;

// The answer of a service called with no active session.
template <typename Result> Result noSession() {
  if constexpr (std::is_same_v<Result, const char *>)
    return "";
  else if constexpr (!std::is_void_v<Result>)
    return Result{};
}

// Entry<Function>::call<&Session::method> is a plain function of the table entry's type that
// calls the method of the active session. The method must take exactly the entry's parameters
// and give its result; else no call template matches and the table does not compile.
template <typename Function> struct Entry;
template <typename Result, typename... Arguments> struct Entry<Result(Arguments...)> {
  template <Result (Session::*Method)(Arguments...)> static Result call(Arguments... arguments) {
    if (session == nullptr)
      return noSession<Result>();
    if constexpr (std::is_void_v<Result>) {
      (session->*Method)(arguments...);
      if (leavesWhenEnded<Method>)
        leaveIfEnded();
    } else {
      Result result = (session->*Method)(arguments...);
      if (leavesWhenEnded<Method>)
        leaveIfEnded();
      return result;
    }
  }
  template <Result (Session::*Method)(Arguments...) const>
  static Result call(Arguments... arguments) {
    return session != nullptr ? (session->*Method)(arguments...) : noSession<Result>();
  }
};

// Numbers without a service.
int16_t unknownEntry() {
  return 0;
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
  for (size_t i = 0; i < PluginFormat::hostCallCount; ++i)
    table[i] = reinterpret_cast<uintptr_t>(&unknownEntry);
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  HostCall::install<HostCall::Name>(                                                               \
      table, &Entry<HostCall::Name##Function>::template call<&Session::method>);
#define TVX_HOST_VARIADIC TVX_HOST_SERVICE
#include "contract/HostServices.def"
}
