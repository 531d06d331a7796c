#include "common/WaitTick.h"

#include "common/System.h"

std::int64_t clockTicks() {
  // Multiplying before dividing keeps the fraction: 55 ms gives 10010 / 10000 = 1 tick, 54 ms
  // still 0.
  return System::monotonicMilliseconds() * 182 / 10000;
}

void waitTick() {
  std::int64_t start = clockTicks();
  while (clockTicks() < start + 2)
    System::sleepMilliseconds(5);
}
