#pragma once
// The message scan of a packet build: MESSAGES.DAT, one index file per area with new messages
// and PERSONAL.NDX in the work directory, from every area the caller selected and may read,
// the messages after his last-read pointer, at most his maximum per area. A table of counts is
// shown while it works; the key S stops the scan after the area being read.
//
// Index records (5 bytes):
//   offset width field
//   0      4     number of the message's header block in MESSAGES.DAT (block 1 is the producer
//                block), an MBF single
//   4      1     0
#include "common/String.h"
#include "qwk/DoorSettings.h"
#include "qwk/HeadersFile.h"

#include <cstdint>
#include <vector>

class PacketScan {
public:
  static constexpr const char *messagesName = "MESSAGES.DAT";
  static constexpr const char *personalName = "PERSONAL.NDX";
  static constexpr int indexRecordSize = 5;
  // The producer text that opens MESSAGES.DAT, padded with blanks to 128 bytes.
  static constexpr const char *producerText =
      "Produced by Qmail...Copyright (c) 1987 by Sparkware.  All Rights Reserved";

  struct LastRead {
    uint16_t area;
    int32_t id; // the id of the last message taken from the area
  };

  // Builds the packet files; false only when MESSAGES.DAT cannot be created (nothing shown).
  // With the caller's QWKE on, values longer than the header's fields go at the head of the
  // bodies (qwk/LongHeaders.h) and HEADERS.DAT is written.
  // The scan ends, as with the key S, once the packet holds packetLimit messages (the smaller
  // of the caller's packet limit and the sysop's maximum, never above 65535, the largest
  // running number of a header).
  bool run(const String &workDirectory, const DoorSettings &settings, int32_t user,
           bool commandLine, uint32_t sysopMaximum = 0);

  // The messages of the last build.
  uint32_t messageCount() const { return messageCount_; }
  // Per area with new messages, in area order, the id of the last message taken.
  const std::vector<LastRead> &lastReadList() const { return lastRead_; }
  // Moves the caller's last-read pointers to the ids of the list.
  void applyLastRead(int32_t user) const;
  // Takes an area out of the list (its pointer was set otherwise since the build).
  void forgetLastRead(int area);
  // The id in the message ids of HEADERS.DAT.
  void setPacketId(const String &id) { headers_.setPacketId(id); }

  // The name of an area's index file in the work directory: 007.NDX, 1000.NDX.
  static String indexName(const String &workDirectory, int area);
  // The 5-byte index record of a header block.
  static void indexRecord(uint32_t block, uint8_t *record);

private:
  // Turns the spinner and polls a key; true when the caller asked to stop (S).
  bool spin();

  std::vector<LastRead> lastRead_;
  HeadersFile headers_;
  uint32_t messageCount_ = 0;
  unsigned spinner_ = 0; // runs on across areas and builds
};
