#pragma once
// The host-call table: entry k holds the host's function for service k. The numbers, names and
// function types come from the one list of services, contract/HostServices.def; the stubs of
// frame/HostServices.h and the host's table (host/services/ServiceTable, which the test host of
// frame/testing uses too) are made from it too. Integer widths are those of the host interface:
// 16-bit int (int16_t) and 32-bit long (int32_t). Variadic services take a va_list in the table.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "contract/PluginHeader.h"

// Called by the host on an event registered with HostRegisterHandler; data is the pointer the
// plug-in gave with it (its "data segment").
using HostEventHandler = int16_t (*)(void *data);

namespace HostCall {

// The service numbers.
enum Number : uint16_t {
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments) Name = number,
#define TVX_HOST_VARIADIC(number, Name, method, stub, Result, leading, leadingArguments)           \
  Name = number,
#include "contract/HostServices.def"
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

// The function type of every entry: NameFunction.
#define TVX_EXPAND(...) __VA_ARGS__
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  using Name##Function = Result parameters;
#define TVX_HOST_VARIADIC(number, Name, method, stub, Result, leading, leadingArguments)           \
  using Name##Function = Result(TVX_EXPAND leading const char *format, va_list arguments);
#include "contract/HostServices.def"

// Service<number>::Function: the function type of the entry with that number.
template <Number number> struct Service;
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  template <> struct Service<Name> {                                                               \
    using Function = Name##Function;                                                               \
    static constexpr const char *name = #Name;                                                     \
  };
#define TVX_HOST_VARIADIC TVX_HOST_SERVICE
#include "contract/HostServices.def"

// Every service number, in the order of the list.
inline constexpr Number allServices[] = {
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments) Name,
#define TVX_HOST_VARIADIC TVX_HOST_SERVICE
#include "contract/HostServices.def"
};

// Whether every number is inside the table and none comes twice.
template <size_t count>
constexpr bool numbersAreDistinctAndInTable(const Number (&numbers)[count]) {
  for (size_t i = 0; i < count; ++i) {
    if (numbers[i] >= PluginFormat::hostCallCount)
      return false;
    for (size_t j = i + 1; j < count; ++j)
      if (numbers[i] == numbers[j])
        return false;
  }
  return true;
}
static_assert(numbersAreDistinctAndInTable(allServices),
              "every host service has a number of its own inside the 256-entry table");

// Puts a function into entry number of a table; it must have the entry's type exactly.
template <Number number>
void install(uintptr_t *table, typename Service<number>::Function *function) {
  table[number] = reinterpret_cast<uintptr_t>(function);
}
// The function in entry number, as the entry's type.
template <Number number> typename Service<number>::Function *entry(const uintptr_t *table) {
  return reinterpret_cast<typename Service<number>::Function *>(table[number]);
}

// Fills the entry of every service with Host::method, a static function of the entry's type
// (a host that lacks one or gives it another signature does not compile). The other entries
// keep what they hold.
template <typename Host> void installAll(uintptr_t *table) {
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  install<Name>(table, static_cast<Name##Function *>(&Host::method));
#define TVX_HOST_VARIADIC TVX_HOST_SERVICE
#include "contract/HostServices.def"
}

} // namespace HostCall
