/*
 * Packs a message area into its fixed-size record and back, and translates its kind between number
 * and word. store and load use the same AreaLayout fields, and each access requirement packs
 * itself at its own place within the record.
 */
#include "host/storage/messages/MessageArea.h"

#include <cstring>
#include <strings.h>

void MessageArea::store(std::uint8_t *record) const {
  // Bytes that no field below writes end up zero, not left over from the buffer's earlier use.
  std::memset(record, 0, recordSize);
  AreaLayout::number.set(record, static_cast<std::int16_t>(number));
  AreaLayout::name.set(record, name);
  AreaLayout::kind.set(record, kind);
  readAccess.store(AreaLayout::readAccess.in(record));
  writeAccess.store(AreaLayout::writeAccess.in(record));
  sysopAccess.store(AreaLayout::sysopAccess.in(record));
  AreaLayout::shortName.set(record, shortName);
  AreaLayout::qwkName.set(record, qwkName);
}

MessageArea MessageArea::load(const std::uint8_t *record) {
  MessageArea area;
  // The record's number is signed 16-bit: 40000 is stored as -25536, and this cast brings back
  // 40000.
  area.number = static_cast<std::uint16_t>(AreaLayout::number.get(record));
  area.name = AreaLayout::name.get(record);
  area.kind = AreaLayout::kind.get(record);
  area.readAccess = AccessRequirement::load(AreaLayout::readAccess.in(record));
  area.writeAccess = AccessRequirement::load(AreaLayout::writeAccess.in(record));
  area.sysopAccess = AccessRequirement::load(AreaLayout::sysopAccess.in(record));
  area.shortName = AreaLayout::shortName.get(record);
  area.qwkName = AreaLayout::qwkName.get(record);
  return area;
}

namespace {
// The position is the stored kind, so reordering would change what existing records mean.
constexpr const char *kindNames[] = {"mixed", "private", "public"};
}

bool MessageArea::parseKind(const std::string &text, std::uint8_t &kind) {
  for (std::uint8_t k = 0; k < 3; ++k) {
    // "PRIVATE" and "1" both give 1; "01" matches nothing and leaves kind unchanged.
    if (strcasecmp(text.c_str(), kindNames[k]) == 0 || text == std::to_string(k)) {
      kind = k;
      return true;
    }
  }
  return false;
}

const char *MessageArea::kindName(std::uint8_t kind) {
  return kind < 3 ? kindNames[kind] : "unknown";
}
