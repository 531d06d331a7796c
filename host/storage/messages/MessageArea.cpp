#include "host/storage/messages/MessageArea.h"

#include <cstring>
#include <strings.h>

#include "host/storage/messages/RecordBytes.h"

using namespace MessageBytes;

void MessageArea::store(std::uint8_t *record) const {
  std::memset(record, 0, recordSize);
  put16(record + numberOffset, static_cast<std::uint16_t>(number));
  putText(record + nameOffset, nameWidth, name);
  record[kindOffset] = kind;
  readAccess.store(record + readAccessOffset);
  writeAccess.store(record + writeAccessOffset);
  sysopAccess.store(record + sysopAccessOffset);
  putText(record + shortNameOffset, shortNameWidth, shortName);
  putText(record + qwkNameOffset, shortNameWidth, qwkName);
}

MessageArea MessageArea::load(const std::uint8_t *record) {
  MessageArea area;
  area.number = get16(record + numberOffset);
  area.name = getText(record + nameOffset, nameWidth);
  area.kind = record[kindOffset];
  area.readAccess = AccessRequirement::load(record + readAccessOffset);
  area.writeAccess = AccessRequirement::load(record + writeAccessOffset);
  area.sysopAccess = AccessRequirement::load(record + sysopAccessOffset);
  area.shortName = getText(record + shortNameOffset, shortNameWidth);
  area.qwkName = getText(record + qwkNameOffset, shortNameWidth);
  return area;
}

namespace {
constexpr const char *kindNames[] = {"mixed", "private", "public"};
}

bool MessageArea::parseKind(const std::string &text, std::uint8_t &kind) {
  for (std::uint8_t k = 0; k < 3; ++k) {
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
