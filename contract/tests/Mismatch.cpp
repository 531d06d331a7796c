// A host's table made from the list of services, with one difference chosen by MISMATCH_CASE:
//   0 none (compiles)
//   1 a function of another type installed into one entry
//   2 a host that lacks one service
//   3 a host whose service takes another parameter type
//   4 a variadic service given with "..." instead of the table's va_list
//   5 a service whose result has another width (long for int)
#include "contract/HostCallTable.h"

namespace {

template <typename Result> Result nothing() {
  if constexpr (!std::is_void_v<Result>)
    return Result{};
}

// The host's differing service is written out first; the list's own form of it then gets
// another name, so only the differing one answers to the service's name.
struct Host {
#if MISMATCH_CASE == 2
#define postNotice postNoticeUnderAnotherName
#elif MISMATCH_CASE == 3
  static int16_t readUser(uint8_t *, int16_t) {
    return 0;
  }
#define readUser readUserAsListed
#elif MISMATCH_CASE == 4
  static const char *formatText(const char *, ...) {
    return "";
  }
#define formatText formatTextAsListed
#elif MISMATCH_CASE == 5
  static int32_t timeLeft() {
    return 0;
  }
#define timeLeft timeLeftAsListed
#endif
#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  static Result method parameters {                                                                \
    return nothing<Result>();                                                                      \
  }
#define TVX_HOST_VARIADIC(number, Name, method, stub, Result, leading, leadingArguments)           \
  static Result method(TVX_EXPAND leading const char *, va_list) {                                 \
    return nothing<Result>();                                                                      \
  }
#include "contract/HostServices.def"
};

int32_t minutesAsLong() {
  return 0;
}

} // namespace

uintptr_t table[PluginFormat::hostCallCount];

void fill() {
  HostCall::installAll<Host>(table);
#if MISMATCH_CASE == 1
  HostCall::install<HostCall::TimeLeft>(table, &minutesAsLong);
#else
  (void)&minutesAsLong;
#endif
}
