#include "host/services/SessionClock.h"

#include <chrono>

LocalTime SystemSessionClock::now() {
  return shown.apply(readClock());
}

int64_t SystemSessionClock::seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
