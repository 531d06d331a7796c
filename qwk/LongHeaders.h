#pragma once
// Long To, From and Subject values (QWKE): a value that does not fit the 25 characters of the
// header travels in a line "To: ", "From: " or "Subject: " at the head of the message body. The
// header keeps its first 25 characters.
#include "common/String.h"

namespace LongHeaders {

constexpr int headerWidth = 25;
// The longest value taken from a reply; anything after it is cut.
constexpr int longestValue = 128;

struct Values {
  String to, from, subject;
};

// The lines for every value longer than the header's field, in the order To, From, Subject,
// each ended by the packet's line end 0xE3; empty when every value fits.
String packetLines(const Values &values);

// Takes the lines "To:", "From:" and "Subject:" (letter case ignored) from the head of a reply
// body whose lines end in line feeds, and one empty line after them. A value replaces the one
// of the header when it is longer and begins with it (letter case ignored); the lines go from
// the body either way. Values are cut to longestValue characters.
void takeFromBody(String &body, Values &header);

} // namespace LongHeaders
