#pragma once
// One order of the external support file: other programs of the BBS pay minutes into a caller's
// account or charge them, one line each, "name:amount" (a signed number of minutes).
#include <cstdint>

#include "common/ItemList.h"
#include "common/String.h"

class SupportOrder : public ListItem {
public:
  SupportOrder() = default;
  SupportOrder(const char *name, std::int32_t amount) : name(name), amount(amount) {}

  // Reads one line of the file: trimmed at both ends and capitalised word by word, the name is
  // the text before the first colon (its blanks around it removed), the amount the decimal value
  // after it (leading blanks and a sign accepted, stopping at the first other character; 0 when
  // there is none). False for an empty line. A line without a colon has an empty name.
  bool parse(const char *line);

  // Whether the order belongs to a user whose name key (nameCrc) is crc. An empty name
  // belongs to no user.
  bool isFor(std::uint32_t crc) const;

  String name;
  std::int32_t amount = 0; // the account uses the low 16 bits
  // Where the order's line stands in the file (its bytes, line end included), so that an order
  // applied can be blanked out in the same step; -1 when unknown.
  std::int32_t lineStart = -1;
  std::int32_t lineLength = 0;
  bool lineEnded = false; // the line ends in a line feed
};
