#include "qwk/PacketHeader.h"

#include "common/LittleEndian.h"

#include <cctype>
#include <cstdio>
#include <cstring>

PacketHeader::PacketHeader() {
  std::memset(block_, ' ', blockSize);
  block_[activeOffset] = activeMark;
  LittleEndian::storeUInt16(block_ + areaOffset, 0);
  LittleEndian::storeUInt16(block_ + packetNumberOffset, 0);
}

void PacketHeader::putField(int offset, int width, const char *text, bool upperCase) {
  std::memset(block_ + offset, ' ', width);
  for (int i = 0; i < width && text != nullptr && text[i] != 0; ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    block_[offset + i] = upperCase ? static_cast<uint8_t>(std::toupper(c)) : c;
  }
}

void PacketHeader::setStatus(bool isPrivate, bool received) {
  block_[statusOffset] = isPrivate ? (received ? '+' : '*') : (received ? '-' : ' ');
}

void PacketHeader::setNumber(int32_t number) {
  char text[16];
  std::snprintf(text, sizeof text, "%-7ld", static_cast<long>(number));
  putField(numberOffset, numberWidth, text);
}

void PacketHeader::setDate(const Date &date) {
  putField(dateOffset, dateWidth, date.format("MM-DD-YY").text());
}

void PacketHeader::setTime(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", hour % 100, minute % 100);
  putField(timeOffset, timeWidth, text);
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
    putField(referenceOffset, referenceWidth, "");
    return;
  }
  char text[16];
  std::snprintf(text, sizeof text, "%-8ld", static_cast<long>(number));
  putField(referenceOffset, referenceWidth, text);
}

void PacketHeader::setBlockCount(uint16_t blocks) {
  char text[16];
  std::snprintf(text, sizeof text, "%-6u", static_cast<unsigned>(blocks));
  putField(blocksOffset, blocksWidth, text);
}

void PacketHeader::setArea(uint16_t area) {
  LittleEndian::storeUInt16(block_ + areaOffset, area);
}

void PacketHeader::setPacketNumber(uint16_t number) {
  LittleEndian::storeUInt16(block_ + packetNumberOffset, number);
}
