#pragma once
// The clock of a session: the wall clock for the log and a steady count of seconds for the time
// left. Tests replace it (ManualClock) to let time pass at will.
#include "common/Clock.h"
#include "frame/HostClock.h"

#include <cstdint>
#include <optional>

class SessionClock {
public:
  virtual ~SessionClock() = default;
  virtual LocalTime now() = 0;   // local wall-clock time
  virtual int64_t seconds() = 0; // steady seconds, for durations
};

// The system's clocks (the wall clock through common/Clock.h, so a fixed clock installed there
// shows too). A scripted run sets shown to the date and time it gives the module, so the host's
// log and the messages it posts carry the same.
class SystemSessionClock : public SessionClock {
public:
  HostClockSetting shown;
  LocalTime now() override;
  int64_t seconds() override;

private:
  std::optional<int64_t> frozen_;
};

// A clock that only moves when told.
class ManualClock : public SessionClock {
public:
  LocalTime wallTime{1994, 3, 5, 14, 5, 9};
  int64_t steadySeconds = 0;
  LocalTime now() override { return wallTime; }
  int64_t seconds() override { return steadySeconds; }
};
