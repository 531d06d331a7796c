#pragma once
// What every part of the door works with during one run: the directories, the packet id, the
// caller's settings and number, and whether the door runs from its command line.
#include "common/String.h"
#include "qwk/DoorSettings.h"
#include "qwk/WorkDirectory.h"

#include <cstdint>
#include <vector>

struct DoorContext {
  explicit DoorContext(uint8_t *userRecord) : settings(userRecord) {}

  String baseDirectory;   // ends in a backslash
  String systemDirectory; // ends in a backslash
  String packetId;        // base name of the packet files
  WorkDirectory work;
  DoorSettings settings;
  int32_t user = 0; // the caller's record number, for the last-read services
  bool commandLine = false;
  // Areas whose last-read pointer an import set (RESET): the pointers of an earlier build must
  // not move them again.
  std::vector<uint16_t> pointersSet;
  // The sysop's maximum of messages per packet, from the word /MAX=n; 0: none.
  uint32_t sysopMaximum = 0;
  // Raised by a download the moment its transfer log says the packet went through, before the
  // caller is told (a hang-up at that text must not lose the download).
  bool downloadConfirmed = false;

  // The packet archive (id.QWK), the reply packet (id.REP) and the reply file (id.MSG).
  String packetFile(const char *extension) const { return packetId + extension; }
};
