#pragma once
// DoorLedger.Txt in the BBS folder: one line for every door call, so a sysop whose board reads
// nothing back can apply what the plug-ins changed by hand (or by a script). Tab-separated
// fields:
//
//   2026-12-20 20:23:57  node 2  DOOR32.SYS  Ann Lee  board user 5  level 20 -> 20
//   minutes 60  added -30  ended hang-up
//
// Each line goes to the end of the file in one write, so the lines of several nodes never mix.
#include "common/Clock.h"

#include <string>

struct DoorLedgerEntry {
  LocalTime time{};
  int node = 1;
  std::string dropFormat; // DOOR32.SYS ...; "local" without one
  std::string name;
  int boardUserNumber = 0;
  int levelBefore = 0;
  int levelAfter = 0;
  int minutesGiven = 0;
  int minutesAdded = 0;
  std::string end; // "normal", "hang-up", "time-out", "idle"
};

class DoorLedger {
public:
  static constexpr const char *fileName = "DoorLedger.Txt";

  static std::string line(const DoorLedgerEntry &entry);
  // Appends the entry's line to the file at a Linux path; false with a sentence in error.
  static bool append(const std::string &path, const DoorLedgerEntry &entry, std::string &error);
};
