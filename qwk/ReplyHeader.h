#pragma once
// A reply's header block as a reader writes it into the reply file (the PacketHeader layout),
// with the checks and conversions of the import.
#include "common/String.h"

#include <cstdint>

class ReplyHeader {
public:
  static constexpr int largestTextBlocks = 256;

  explicit ReplyHeader(const uint8_t *block) : block_(block) {}

  // A damaged header lacks the '-' of the date or the ':' of the time.
  bool isIntact() const;
  // The block count of the header minus 1: the text blocks that follow (may be out of range).
  int textBlocks() const;
  bool asksPrivate() const;
  // Cut at the first zero byte, blanks, tabs and line feeds removed at both ends.
  String to() const;
  String from() const;
  String subject() const;
  uint16_t area() const;
  // The number of the message replied to (offset 108); 0 for none.
  int32_t reference() const;
  // The conference as a reader writes it in the number field (offset 1, ASCII digits); 0 when
  // there is none.
  int32_t asciiArea() const;

  // The decimal number at the start of text: leading blanks skipped, stops at the first
  // character that is not a digit; 0 when there is none.
  static int32_t decimal(const char *text, int width);
  // Upper case for the first character and every one after a blank or a full stop, lower case
  // for the rest: JOHN O'NEIL gives John O'neil.
  static String nameCase(const String &name);

private:
  String field(int offset, int width) const;
  const uint8_t *block_;
};
