#pragma once
// The clock a host sets for a module through the host data block (offsets 0x38-0x43): scripted
// runs (tvxhost run --today/--now) give the module's own copy of common/Clock.h a fixed date,
// and if asked a fixed time, so what the module stamps (bankbook records, dates it shows) does
// not depend on the day the script runs.
//
// A year from 1900 to 2155 with a real month and day fixes the date; anything else (0, or the
// block's fill pattern when the host does not know the field) leaves the system's clock alone.
// With a fixed date, a time of day 00:00:00-23:59:59 makes the clock stand at that time;
// otherwise the time of day runs with the system's clock.
#include "common/Clock.h"
#include "common/Date.h"
#include "contract/PluginHeader.h"

struct HostClockSetting {
  uint16_t year = 0; // 0: the system's clock
  uint16_t month = 0;
  uint16_t day = 0;
  uint16_t hour = 0xFFFF; // above 23: the time of day runs
  uint16_t minute = 0;
  uint16_t second = 0;

  bool fixesDate() const {
    return year >= 1900 && year <= 2155 && month >= 1 && month <= 12 && day >= 1 &&
           Date(day, month, year - 1900).isValid();
  }
  bool fixesTime() const { return fixesDate() && hour <= 23 && minute <= 59 && second <= 59; }

  // The time the module sees when the system's clock shows system.
  LocalTime apply(LocalTime system) const {
    if (fixesDate()) {
      system.year = static_cast<int16_t>(year);
      system.month = static_cast<int8_t>(month);
      system.day = static_cast<int8_t>(day);
    }
    if (fixesTime()) {
      system.hour = static_cast<int8_t>(hour);
      system.minute = static_cast<int8_t>(minute);
      system.second = static_cast<int8_t>(second);
    }
    return system;
  }
};

inline HostClockSetting readHostClock(const HostDataBlock &block) {
  return HostClockSetting{block.clockYear, block.clockMonth,  block.clockDay,
                          block.clockHour, block.clockMinute, block.clockSecond};
}

inline void storeHostClock(HostDataBlock &block, const HostClockSetting &setting) {
  block.clockYear = setting.year;
  block.clockMonth = setting.month;
  block.clockDay = setting.day;
  block.clockHour = setting.hour;
  block.clockMinute = setting.minute;
  block.clockSecond = setting.second;
}

// In a module: the init entry installs the host's setting as the clock source of the module's
// common library (nothing when it fixes no date), the exit entry puts the previous source back.
void useHostClock(const HostClockSetting &setting);
void dropHostClock();
