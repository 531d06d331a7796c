#pragma once
// CONTROL.DAT and DOOR.ID, the text files of a packet that describe the BBS, the caller and the
// conferences (areas). Both have carriage return and line feed line ends on disk.
//
// CONTROL.DAT, line by line: BBS name; location; telephone; sysop; "00000," and the packet id;
// "MM-DD-CCYY,HH:MM:00" of the build; the caller's name in upper case; an empty line; "0"; the
// number of messages in the packet; the number of listed areas minus 1 (-1 for none); per listed
// area its number and its short name; three empty lines.
#include "common/Date.h"
#include "common/String.h"
#include "common/Time.h"
#include "qwk/DoorSettings.h"

#include <cstdint>
#include <vector>

class ControlFile {
public:
  struct Area {
    int number;
    String shortName;
  };

  static constexpr const char *controlName = "CONTROL.DAT";
  static constexpr const char *doorIdName = "DOOR.ID";
  // The name replies to the door itself are addressed to (matched ignoring case on import).
  static constexpr const char *doorControlName = "Talvenix";

  String bbsName, location, phone, sysopName, packetId, callerName;
  Date date;
  Time time;
  uint32_t messageCount = 0;
  std::vector<Area> areas;

  // The text of CONTROL.DAT with "\n" line ends.
  String text() const;

  // Fills areas with every area from 1 up to min(1000, HostAreaCount()) that the host knows and
  // the caller may read, with its short name.
  void listReadableAreas();

  // Creates the file (text, 512-byte buffer) and writes text(); false when it cannot be made.
  bool write(const char *workDirectory) const;

  // The text of DOOR.ID with "\n" line ends, and its writer. A QWKE packet also announces the
  // control message RESET.
  static const char *doorIdText(bool qwke = false);
  static bool writeDoorId(const char *workDirectory, bool qwke = false);

  // TOREADER.EXT of a QWKE packet: per listed area "AREA n a" when the caller selected it, else
  // "AREA n" with no flag; the reader shows the selected areas as subscribed.
  static constexpr const char *toReaderName = "TOREADER.EXT";
  String toReaderText(const DoorSettings &settings) const;
  bool writeToReader(const char *workDirectory, const DoorSettings &settings) const;
};
