// The stubs of the frame: each calls its own entry of the host-call table with the plug-in's
// arguments, and answers nothing while the entry is empty.
#include "frame/HostServices.h"

#include "contract/PluginHeader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// What the last recorder saw. Tests set the number to -1, which no service has, before a call, so
// a stub that calls nothing can't pass on the number of the call before it.
int lastEntry = -1;
std::vector<std::string> lastArguments;

// Addresses differ from run to run, so a pointer shows only whether it is null; a number shows its
// value.
template <typename Value> std::string show(Value value) {
  if constexpr (std::is_pointer_v<Value>)
    return value == nullptr ? "null" : "pointer";
  else
    return std::to_string(value);
}
// Where va_list is passed as a pointer, this overload wins over the template as an exact match
// that is no template, so a list isn't shown as "pointer".
std::string show(va_list) {
  return "va_list";
}

// Recorder<number, Function>::call: an entry that notes its number and its arguments.
template <HostCall::Number number, typename Function> struct Recorder;
// Taking the function type apart gives call exactly the entry's own signature, so its address can
// be installed in the typed table slot.
template <HostCall::Number number, typename Result, typename... Arguments>
struct Recorder<number, Result(Arguments...)> {
  static Result call(Arguments... arguments) {
    lastEntry = number;
    lastArguments = {show(arguments)...};
    // A text service has to answer a valid pointer. Other services with a result answer their own
    // number, so a test can see that the stub hands the answer back: HostTimeLeft gives 141.
    if constexpr (std::is_same_v<Result, const char *>)
      return "recorded";
    else if constexpr (!std::is_void_v<Result>)
      return static_cast<Result>(number);
  }
};

void installRecorders() {
// The list is included with this macro defined, so each service in it expands to one install call
// with the recorder for its own number and signature. Variadic services expand the same way,
// because their table entries take a va_list.
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  HostCall::install<HostCall::Name>(tvxHostCallTable,                                              \
                                    &Recorder<HostCall::Name, HostCall::Name##Function>::call);
#define TVX_HOST_VARIADIC TVX_HOST_SERVICE
#include "contract/HostServices.def"
}

// The table is shared by the whole test program. A test that installs recorders calls this at its
// end, or later tests would find the recorders still there.
void emptyTable() {
  for (auto &entry : tvxHostCallTable)
    entry = PluginFormat::emptyTableEntry;
}

// Only arguments for the stubs. The recorders look at the pointers and never at the contents, so
// one buffer can stand for user, area and message records alike.
uint8_t record[1331];
char text[80];
int16_t handler(void *) {
  return 0;
}

// Each stub with the number a plug-in built against this interface calls.
const std::vector<std::pair<int, std::function<void()>>> &stubs() {
  // The numbers are written out rather than taken from HostCall, so a renumbered constant fails
  // the test instead of changing both sides at once. Modules already built call by these numbers.
  // The argument values matter little here; they are checked in a test of their own.
  static const std::vector<std::pair<int, std::function<void()>>> table = {
      {27, [] { HostPrintf("%d", 1); }},
      {23, [] { HostPutChar('x'); }},
      {188, [] { HostGotoXY(3, 7); }},
      {189, [] { HostSetColor(0x1F); }},
      {130, [] { HostSetColorCode(3); }},
      {192, [] { HostClearEol(); }},
      {160, [] { HostShowFile("Hx_Help", 0, 0); }},
      {128, [] { FormatText("%d", 1); }},
      {202, [] { HostRawOutput(0); }},
      {205, [] { HostPagingSwitch(1); }},
      {204, [] { HostRipActive(); }},
      {134, [] { HostInput(text, 10, 3); }},
      {133, [] { HostWaitKey("YN"); }},
      {178, [] { HostAskYesNo(1); }},
      {179, [] { HostPollKey(); }},
      {181, [] { HostResetLines(); }},
      {182, [] { HostMoreCheck(); }},
      {147, [] { HostStopKeysOn(); }},
      {148, [] { HostStopKeysOff(); }},
      {149, [] { HostStopCheck(); }},
      {141, [] { HostTimeLeft(); }},
      {140, [] { HostAdjustTime(-30); }},
      {210, [] { HostMaxTimeLeft(); }},
      {163, [] { HostReadUser(record, 4); }},
      {164, [] { HostWriteUser(record); }},
      {162, [] { HostUserChanged(); }},
      {185, [] { HostFuzzyMatch("a", "b", 80); }},
      {195, [] { HostAreaCount(); }},
      {138, [] { HostReadArea(2, record); }},
      {143, [] { HostCheckAccess(record); }},
      {208, [] { HostHighestMessage(2); }},
      {209, [] { HostMessageCount(2); }},
      {197, [] { HostGetLastRead(2, 4); }},
      {198, [] { HostSetLastRead(2, 4, 9); }},
      {170, [] { HostFirstMessage(record, 2, 1, 5); }},
      {171, [] { HostNextMessage(record, 2, 1); }},
      {184, [] { HostMessageText(record, text, 79); }},
      {166, [] { HostSetMessageText("text"); }},
      {139, [] { HostRunEditor(); }},
      {137, [] { HostPostMessage("a", "b", "c", 2, 0); }},
      {211, [] { HostSetReplyTo(12); }},
      {212, [] { HostMessageField(record, HostCall::fieldSubject, text, 79); }},
      {213, [] { HostPostNotice("a", "b", "c", 2, 1); }},
      {131, [] { HostRunFunction(HostCall::functionDownload, "x"); }},
      {135, [] { HostLog(1, "%d", 1); }},
      {146, [] { HostRegisterHandler(HostCall::eventSessionEnd, &handler, nullptr); }},
  };
  return table;
}

TEST(HostServices, EveryStubCallsItsOwnEntry) {
  installRecorders();
  // A service added to the interface without a row in stubs() fails here, before the loop could
  // pass without it.
  ASSERT_EQ(stubs().size(), std::size(HostCall::allServices));
  for (const auto &[number, call] : stubs()) {
    lastEntry = -1;
    call();
    EXPECT_EQ(lastEntry, number);
  }
  emptyTable();
}

TEST(HostServices, ArgumentsAndAnswersPassUnchanged) {
  installRecorders();
  HostGotoXY(3, 7);
  EXPECT_EQ(lastArguments, (std::vector<std::string>{"3", "7"}));
  // 70000 does not fit in 16 bits and would arrive as 4464 if the stub narrowed it; -5 shows that
  // the sign survives.
  HostSetLastRead(2, 70000, -5);
  EXPECT_EQ(lastArguments, (std::vector<std::string>{"2", "70000", "-5"}));
  HostLog(1, "%d", 5);
  // The stub gathers the values after the pattern into one va_list, so the entry gets three
  // arguments whatever the pattern asks for.
  EXPECT_EQ(lastArguments, (std::vector<std::string>{"1", "pointer", "va_list"}));
  EXPECT_EQ(HostTimeLeft(), 141);
  EXPECT_EQ(HostHighestMessage(2), 208);
  EXPECT_STREQ(FormatText("x"), "recorded");
  emptyTable();
}

TEST(HostServices, AnEmptyEntryIsNeverCalled) {
  // An empty entry holds a fill pattern, not null, so a stub has to compare with that pattern
  // before it calls; a plain null test would let it jump to an address that is no function.
  emptyTable();
  for (const auto &[number, call] : stubs()) {
    lastEntry = -1;
    call();
    EXPECT_EQ(lastEntry, -1) << number;
  }
  EXPECT_EQ(HostTimeLeft(), 0);
  EXPECT_EQ(HostPrintf("abc"), 0);
  // Plug-in code passes this answer straight on as a %s argument, so with no host it has to be an
  // empty text and not null.
  ASSERT_NE(FormatText("abc"), nullptr);
  EXPECT_STREQ(FormatText("abc"), "");
  // Zero counts as empty too, beside the pattern. The call of emptyTable below puts the pattern
  // back into this slot.
  tvxHostCallTable[HostCall::TimeLeft] = 0;
  EXPECT_EQ(HostTimeLeft(), 0);
  emptyTable();
}

} // namespace
