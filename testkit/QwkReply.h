#pragma once
// A QWK reply packet as a caller's offline reader writes it, spelt out byte by byte (not through
// the door's own header class, so the tests of the door check it against an independent
// writer): block 1 with the packet id, then per reply a 128-byte header written on 20 December
// 2026 at 10:30 and the text in 128-byte blocks with 0xE3 line ends.
#include <string>
#include <vector>

struct QwkReply {
  int area;
  std::string to, from, subject, body; // body lines end in '\n'
  int reference = 0;                   // the number at offset 108, blanks for 0
  std::string areaBytes;               // the two bytes at 123; empty: the area as uint16
  std::string numberField;             // offset 1..7; empty: the area in ASCII
};

// The .MSG file of the packet id with the replies.
std::string qwkReplyFile(const std::vector<QwkReply> &replies, const std::string &id = "TVXDEMO");

// A text left-justified in a field of blanks, cut to the field.
std::string qwkField(const std::string &text, std::size_t width);
