/*
 * Fills the fixed 128-byte header block in place. The constructor sets up the blanks, the active
 * mark and zeroed binary numbers, and each setter then overwrites its own field, so the setters
 * can be called in any order. Text and decimal fields go through putField, while date and time are
 * written digit by digit.
 */
#include "qwk/PacketHeader.h"

#include "common/LittleEndian.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace {

// The decimal text of a number, as "%ld" gives it.
struct Decimal {
  // to_chars writes no zero byte, so one is put where it stopped; the range passed is one short to
  // keep room for it.
  explicit Decimal(long value) { *std::to_chars(text, text + sizeof text - 1, value).ptr = 0; }
  char text[24];
};

// Two digits of a number from 0 to 99, as "%02d" gives them.
void putTwoDigits(uint8_t *at, int value) {
  // 47 gives '4' and '7'; a value outside 0 to 99 would give characters that are not digits, so
  // callers take the remainder by 100.
  at[0] = static_cast<uint8_t>('0' + value / 10);
  at[1] = static_cast<uint8_t>('0' + value % 10);
}

} // namespace

PacketHeader::PacketHeader() {
  std::memset(block_, ' ', blockSize);
  block_[activeOffset] = activeMark;
  // The area and packet numbers are binary, and blanks left there would read as 8224.
  LittleEndian::storeUInt16(block_ + areaOffset, 0);
  LittleEndian::storeUInt16(block_ + packetNumberOffset, 0);
}

void PacketHeader::putField(int offset, int width, const char *text, bool upperCase) {
  // Blanking first removes the rest of a longer text set earlier. A null text leaves the field
  // blank.
  std::memset(block_ + offset, ' ', width);
  for (int i = 0; i < width && text != nullptr && text[i] != 0; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    block_[offset + i] = upperCase ? static_cast<uint8_t>(std::toupper(c)) : c;
  }
}

void PacketHeader::setStatus(bool isPrivate, bool received) {
  block_[statusOffset] = isPrivate ? (received ? '+' : '*') : (received ? '-' : ' ');
}

// The numbers and the date are written digit by digit: one header per message of a packet,
// and a packet may hold tens of thousands.
void PacketHeader::setNumber(int32_t number) {
  putField(numberOffset, numberWidth, Decimal(number).text);
}

void PacketHeader::setDate(const Date &date) {
  // "MM-DD-YY"
  uint8_t *at = block_ + dateOffset;
  putTwoDigits(at, date.month % 100);
  at[2] = '-';
  putTwoDigits(at + 3, date.day % 100);
  at[5] = '-';
  // The year counts from 1900: 126 becomes 2026 and is written as 26.
  putTwoDigits(at + 6, (1900 + date.year) % 100);
}

void PacketHeader::setTime(int hour, int minute) {
  // "HH:MM"
  uint8_t *at = block_ + timeOffset;
  putTwoDigits(at, hour % 100);
  at[2] = ':';
  putTwoDigits(at + 3, minute % 100);
}

void PacketHeader::setTo(const char *name) {
  putField(toOffset, nameWidth, name, true);
}

void PacketHeader::setFrom(const char *name) {
  putField(fromOffset, nameWidth, name, true);
}

void PacketHeader::setSubject(const char *subject) {
  putField(subjectOffset, nameWidth, subject);
}

void PacketHeader::setReference(int32_t number) {
  if (number == 0) {
    // The empty text clears the field, including a number set before.
    putField(referenceOffset, referenceWidth, "");
    return;
  }
  putField(referenceOffset, referenceWidth, Decimal(number).text);
}

void PacketHeader::setBlockCount(uint16_t blocks) {
  putField(blocksOffset, blocksWidth, Decimal(blocks).text);
}

void PacketHeader::setArea(uint16_t area) {
  LittleEndian::storeUInt16(block_ + areaOffset, area);
}

void PacketHeader::setPacketNumber(uint16_t number) {
  LittleEndian::storeUInt16(block_ + packetNumberOffset, number);
}
