#include "bank/SupportOrder.h"

#include <cstdlib>

#include "common/NameCrc.h"

bool SupportOrder::parse(const char *line) {
  String text(line);
  text.trim();
  if (text.isEmpty())
    return false;
  text.capitalise();
  int colon = text.find(":");
  if (colon < 0) {
    name.clear();
    amount = 0;
    return true;
  }
  name = colon > 0 ? text.substring(0, colon) : String();
  name.trim();
  // strtol stops at the first character that is not part of the number; the value is kept to
  // 32 bits as the file's writers meant it.
  amount = static_cast<std::int32_t>(std::strtol(text.text() + colon + 1, nullptr, 10));
  return true;
}

bool SupportOrder::isFor(std::uint32_t crc) const {
  return !name.isEmpty() && nameCrc(name.text()) == crc;
}
