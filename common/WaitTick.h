#pragma once

#include <cstdint>

// The system clock's tick counter: 18.2 ticks a second, counted from an
// arbitrary start (a monotonic clock, so it never jumps).
std::int64_t clockTicks();

// Returns after the tick counter has advanced twice, that is after between
// one and two tick periods (about 55 to 110 ms). Used between the attempts of
// an open or a lock that another line refused.
void waitTick();
