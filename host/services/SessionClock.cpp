#include "host/services/SessionClock.h"

#include <chrono>

LocalTime SystemSessionClock::now() {
  return shown.apply(readClock());
}

// With a fixed time of day (a scripted run's --now) the session's time stands still as well,
// so the time left that a scripted caller sees does not depend on how fast the run goes.
int64_t SystemSessionClock::seconds() {
  int64_t steady = std::chrono::duration_cast<std::chrono::seconds>(
                       std::chrono::steady_clock::now().time_since_epoch())
                       .count();
  if (!shown.fixesTime())
    return steady;
  if (!frozen_)
    frozen_ = steady;
  return *frozen_;
}
