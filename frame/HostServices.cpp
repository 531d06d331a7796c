// One stub per host service: each calls entry k of the host-call table. An entry the host has
// not filled (still the module's pattern, or empty) is not called: the stub answers 0 or
// nothing (FormatText an empty text), so a module can never jump to the pattern address.
#include "frame/HostServices.h"

#include "contract/PluginHeader.h"

#include <type_traits>

namespace {

template <HostCall::Number number> auto *hostEntry() {
  uintptr_t value = tvxHostCallTable[number];
  if (value == 0 || value == PluginFormat::emptyTableEntry)
    return static_cast<typename HostCall::Service<number>::Function *>(nullptr);
  return HostCall::entry<number>(tvxHostCallTable);
}

// The answer of a service whose entry is empty.
template <typename Result> Result emptyAnswer() {
  if constexpr (std::is_same_v<Result, const char *>) {
    static char emptyText[1];
    emptyText[0] = 0;
    return emptyText;
  } else if constexpr (!std::is_void_v<Result>) {
    return Result{};
  }
}

} // namespace

#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  Result stub parameters {                                                                         \
    auto *function = hostEntry<HostCall::Name>();                                                  \
    if (function == nullptr)                                                                       \
      return emptyAnswer<Result>();                                                                \
    return function arguments;                                                                     \
  }
#define TVX_HOST_VARIADIC(number, Name, method, stub, Result, leading, leadingArguments)           \
  Result stub(TVX_EXPAND leading const char *format, ...) {                                        \
    auto *function = hostEntry<HostCall::Name>();                                                  \
    if (function == nullptr)                                                                       \
      return emptyAnswer<Result>();                                                                \
    va_list list;                                                                                  \
    va_start(list, format);                                                                        \
    struct End {                                                                                   \
      va_list &list;                                                                               \
      ~End() { va_end(list); }                                                                     \
    } end{list};                                                                                   \
    return function(TVX_EXPAND leadingArguments format, list);                                     \
  }
#include "contract/HostServices.def"
