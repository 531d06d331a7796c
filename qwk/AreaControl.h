#pragma once
// Offline area selection: the commands ADD, DROP and RESET that a reader sends, as replies
// addressed to the door's control name (subject = command, area = the reply's area) or, in QWKE,
// as lines of TODOOR.EXT in the reply packet:
//
//   AREA 3 a      add area 3 to the selection        ADD 3     the same
//   AREA 3 D      drop area 3 from the selection     DROP 3    the same
//   RESET 3 50    the next packet brings the last 50 messages of area 3 again (pointer set to
//                 the highest number minus 50); without a count the whole area
//
// A command counts only for an area the host knows and the caller may read; RESET only when the
// door announced it (QWKE). Each result is logged at once and shown after the import.
#include "common/String.h"
#include "qwk/DoorContext.h"

#include <cstdint>
#include <string>
#include <vector>

class AreaControl {
public:
  enum class Command { add, drop, reset };
  static constexpr const char *toDoorName = "TODOOR.EXT";

  AreaControl(DoorContext &door, bool resetAllowed) : door_(door), resetAllowed_(resetAllowed) {}

  // The command of a control reply's subject (letter case ignored); false for any other subject
  // and for RESET when it was not announced.
  bool command(const String &subject, Command &command) const;
  // Applies a command to an area; count is RESET's number of messages, -1 for the whole area.
  void apply(Command command, int area, int32_t count = -1);
  // Applies the lines of TODOOR.EXT in the work directory; false when there is no such file.
  bool readToDoor();
  // The results, after the import; nothing when no command came.
  void report() const;

private:
  void refuse(const char *what, const char *why);
  DoorContext &door_;
  bool resetAllowed_;
  std::vector<std::string> lines_;
};
