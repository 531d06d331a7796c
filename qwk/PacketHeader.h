#pragma once
// The 128-byte message header block of MESSAGES.DAT (and of a reply file, which has the same
// layout). Text fields are plain characters, left-justified; the block starts all blanks, so a
// field whose text is shorter than the field stays blank to its end.
//
//   offset width field
//   0      1     status: ' ' public, '-' public received, '*' private, '+' private received
//   1      7     message number, decimal
//   8      8     date "MM-DD-YY"
//   16     5     time "HH:MM"
//   21     25    recipient (upper case in a packet)
//   46     25    sender (upper case in a packet)
//   71     25    subject
//   96     12    password: blanks
//   108    8     number of the message replied to, decimal; blanks for none
//   116    6     number of blocks of the message including this one, decimal
//   122    1     0xE1: active message
//   123    2     area (conference) number, unsigned 16-bit
//   125    2     running number of the message in the packet, unsigned 16-bit
//   127    1     blank
#include "common/Date.h"

#include <cstdint>

class PacketHeader {
public:
  static constexpr int blockSize = 128;
  static constexpr int statusOffset = 0;
  static constexpr int numberOffset = 1;
  static constexpr int numberWidth = 7;
  static constexpr int dateOffset = 8;
  static constexpr int dateWidth = 8;
  static constexpr int dateDashOffset = 10; // the '-' inside the date
  static constexpr int timeOffset = 16;
  static constexpr int timeWidth = 5;
  static constexpr int timeColonOffset = 18; // the ':' inside the time
  static constexpr int toOffset = 21;
  static constexpr int fromOffset = 46;
  static constexpr int subjectOffset = 71;
  static constexpr int nameWidth = 25; // recipient, sender and subject
  static constexpr int passwordOffset = 96;
  static constexpr int referenceOffset = 108;
  static constexpr int referenceWidth = 8;
  static constexpr int blocksOffset = 116;
  static constexpr int blocksWidth = 6;
  static constexpr int activeOffset = 122;
  static constexpr int areaOffset = 123;
  static constexpr int packetNumberOffset = 125;
  static constexpr uint8_t activeMark = 0xE1;

  // All blanks.
  PacketHeader();

  void setStatus(bool isPrivate, bool received);
  void setNumber(int32_t number);
  void setDate(const Date &date);
  void setTime(int hour, int minute);
  // Upper case, cut to 25 characters.
  void setTo(const char *name);
  void setFrom(const char *name);
  // As given, cut to 25 characters.
  void setSubject(const char *subject);
  // 0 leaves the field blank.
  void setReference(int32_t number);
  void setBlockCount(uint16_t blocks);
  void setArea(uint16_t area);
  void setPacketNumber(uint16_t number);

  const uint8_t *bytes() const { return block_; }

private:
  // Writes text left-justified into the field, at most width characters, upper-cased on request.
  void putField(int offset, int width, const char *text, bool upperCase = false);
  uint8_t block_[blockSize];
};
