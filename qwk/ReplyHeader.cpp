/*
 * Decodes one reply header in place: the object keeps only a pointer, so the block must outlive it
 * and each call reads the bytes as they are then. The import asks isIntact first, then textBlocks,
 * and only after that takes the texts and numbers. Texts go through field, ASCII numbers through
 * decimal, and the area is a binary word.
 */
#include "qwk/ReplyHeader.h"

#include "common/LittleEndian.h"
#include "qwk/FieldText.h"
#include "qwk/PacketHeader.h"

#include <cctype>

bool ReplyHeader::isIntact() const {
  return block_[PacketHeader::timeColonOffset] == ':' &&
         block_[PacketHeader::dateDashOffset] == '-';
}

int ReplyHeader::textBlocks() const {
  // A field of 4 gives 3 text blocks. A blank field gives -1, which the import's range check turns
  // away.
  return decimal(reinterpret_cast<const char *>(block_ + PacketHeader::blocksOffset),
                 PacketHeader::blocksWidth) -
         1;
}

bool ReplyHeader::asksPrivate() const {
  uint8_t status = block_[PacketHeader::statusOffset];
  return status == '*' || status == '+';
}

String ReplyHeader::field(int offset, int width) const {
  String text = fieldText(block_ + offset, width);
  text.trim();
  return text;
}

String ReplyHeader::to() const {
  return field(PacketHeader::toOffset, PacketHeader::nameWidth);
}

String ReplyHeader::from() const {
  return field(PacketHeader::fromOffset, PacketHeader::nameWidth);
}

String ReplyHeader::subject() const {
  return field(PacketHeader::subjectOffset, PacketHeader::nameWidth);
}

uint16_t ReplyHeader::area() const {
  return LittleEndian::loadUInt16(block_ + PacketHeader::areaOffset);
}

int32_t ReplyHeader::reference() const {
  return decimal(reinterpret_cast<const char *>(block_ + PacketHeader::referenceOffset),
                 PacketHeader::referenceWidth);
}

int32_t ReplyHeader::asciiArea() const {
  return decimal(reinterpret_cast<const char *>(block_ + PacketHeader::numberOffset),
                 PacketHeader::numberWidth);
}

int32_t ReplyHeader::decimal(const char *text, int width) {
  int i = 0;
  while (i < width && text[i] == ' ')
    ++i;
  int32_t value = 0;
  for (; i < width && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Stopping above 100000000 keeps the result of the next step at 1000000009 or less, within
    // int32_t. The text 4294967295 thus yields 429496729, the digits read so far.
    if (value > 100000000)
      break;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

String ReplyHeader::nameCase(const String &name) {
  String result;
  result.reserve(name.length());
  char previous = ' ';
  for (int i = 0; i < name.length(); ++i) {
    // toupper and tolower need unsigned char values; a byte above 127 could otherwise arrive as a
    // negative number.
    unsigned char c = static_cast<unsigned char>(name[i]);
    bool upper = i == 0 || previous == ' ' || previous == '.';
    result.append(static_cast<char>(upper ? std::toupper(c) : std::tolower(c)));
    previous = name[i];
  }
  return result;
}
