#pragma once
// The session clock of a door call: the system's clocks, with a way to hold the steady seconds.
// The door sets the time limit at a held second and, when the plug-in has ended, reads the time
// left with the clock held at that same second again: what it reads is the limit with the
// minutes the plug-ins added or took (HostAdjustTime), however long the call took.
#include "host/services/SessionClock.h"

class DoorClock : public SessionClock {
public:
  LocalTime now() override { return system.now(); }
  int64_t seconds() override { return held ? heldSeconds : system.seconds(); }

  // Reads the seconds and keeps answering them until release().
  int64_t hold() {
    heldSeconds = system.seconds();
    held = true;
    return heldSeconds;
  }
  // Answers the given seconds until release().
  void holdAt(int64_t seconds) {
    heldSeconds = seconds;
    held = true;
  }
  void release() { held = false; }

private:
  SystemSessionClock system;
  bool held = false;
  int64_t heldSeconds = 0;
};
