#pragma once
// The host services a plug-in calls: one stub per service of contract/HostServices.def (the
// number, what it answers and the parameters are there). Each stub calls entry k of the
// host-call table. Integer widths are the host's: int16_t for int and int32_t for long. Formats
// follow the host's printf: %d, %u, %x and %c take a 16-bit value, %ld, %lu and %lx a 32-bit one.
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

#define TVX_HOST_SERVICE(number, Name, method, stub, Result, parameters, arguments)                \
  Result stub parameters;
#define TVX_HOST_VARIADIC(number, Name, method, stub, Result, leading, leadingArguments)           \
  Result stub(TVX_EXPAND leading const char *format, ...);
#include "contract/HostServices.def"
