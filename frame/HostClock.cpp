/*
 * Puts a clock that overlays the host's setting on system time in front of the module's clock
 * source, and remembers the replaced source.
 */
#include "frame/HostClock.h"

namespace {

HostClockSetting installed;
bool inUse = false;
ClockSource previous = nullptr;

LocalTime hostClockNow() {
  return installed.apply(systemClock());
}

} // namespace

void useHostClock(const HostClockSetting &setting) {
  // Without this, a second call would save hostClockNow as previous and the original source would
  // be lost.
  dropHostClock();
  if (!setting.fixesDate())
    return;
  installed = setting;
  previous = setClockSource(&hostClockNow);
  inUse = true;
}

void dropHostClock() {
  if (!inUse)
    return;
  setClockSource(previous);
  inUse = false;
}
