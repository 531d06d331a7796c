/*
 * Builds the packet by appending fields in order, so each width fixes the offsets of all that
 * follows.
 */
#include "testkit/QwkReply.h"

std::string qwkField(const std::string &text, std::size_t width) {
  std::string cut = text.substr(0, width);
  return cut + std::string(width - cut.size(), ' ');
}

std::string qwkReplyFile(const std::vector<QwkReply> &replies, const std::string &id) {
  std::string packet = qwkField(id, 128);
  for (const QwkReply &reply : replies) {
    std::string text;
    for (char c : reply.body)
      text += c == '\n' ? '\xE3' : c;
    // Rounds up: 129 bytes take 2 blocks with 127 blanks added, and an empty body takes none.
    std::size_t blocks = (text.size() + 127) / 128;
    text += std::string(blocks * 128 - text.size(), ' ');
    std::string area = reply.areaBytes;
    // Low byte first: area 300 (0x012C) becomes 0x2C, 0x01.
    if (area.empty())
      area = {static_cast<char>(reply.area & 0xFF), static_cast<char>(reply.area >> 8)};
    std::string number = reply.numberField.empty() ? std::to_string(reply.area) : reply.numberField;
    packet += ' ';
    packet += qwkField(number, 7);
    // Eight characters of date, then five of time, at offsets 8 to 20.
    packet += "12-20-2610:30";
    packet += qwkField(reply.to, 25) + qwkField(reply.from, 25) + qwkField(reply.subject, 25);
    packet += std::string(12, ' ');
    packet += qwkField(reply.reference != 0 ? std::to_string(reply.reference) : "", 8);
    // The count includes the header, so 2 text blocks are written as 3.
    packet += qwkField(std::to_string(blocks + 1), 6);
    packet += '\xE1';
    packet += area;
    // Fills offsets 125 to 127, completing the 128-byte header.
    packet += "   ";
    packet += text;
  }
  return packet;
}
