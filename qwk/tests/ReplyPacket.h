#pragma once
// Reply packets as a caller's reader writes them, for the door's tests: the 128-byte block with
// the packet id, then each reply's header block and its text in 128-byte blocks.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Date.h"
#include "qwk/PacketHeader.h"

struct Reply {
  char status = ' ';
  std::string to = "ALL";
  std::string from = "JOHN DOE";
  std::string subject = "Greetings";
  uint16_t area = 1;
  std::string body = "Hello\xE3World\xE3";
  int blocks = -1;       // -1: the right count
  std::string reference; // the text at offset 108, blanks when empty
};

// The .MSG file of the packet id with the replies, written on 9 February 2025 at 12:30.
inline std::string replyFile(const std::string &id, const std::vector<Reply> &replies) {
  std::string file = id + std::string(128 - id.size(), ' ');
  for (const Reply &reply : replies) {
    std::string body = reply.body;
    body.resize((body.size() + 127) / 128 * 128, ' ');
    PacketHeader header;
    header.setNumber(reply.area);
    header.setDate(Date(9, 2, 125));
    header.setTime(12, 30);
    header.setTo(reply.to.c_str());
    header.setFrom(reply.from.c_str());
    header.setSubject(reply.subject.c_str());
    header.setBlockCount(
        static_cast<uint16_t>(reply.blocks >= 0 ? reply.blocks : 1 + body.size() / 128));
    header.setArea(reply.area);
    std::string block(reinterpret_cast<const char *>(header.bytes()), 128);
    block[0] = reply.status;
    block.replace(108, reply.reference.size(), reply.reference);
    file += block + body;
  }
  return file;
}
