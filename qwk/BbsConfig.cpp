/*
 * Reads text fields out of a configuration record by offset and width; the object keeps only a
 * pointer, so the record must outlive it.
 */
#include "qwk/BbsConfig.h"

#include "qwk/FieldText.h"

String BbsConfig::sysopName() const {
  return fieldText(record_ + sysopOffset, sysopWidth);
}

String BbsConfig::bbsName() const {
  return fieldText(record_ + nameOffset, nameWidth);
}

String BbsConfig::location() const {
  return fieldText(record_ + locationOffset, locationWidth);
}

String BbsConfig::phone() const {
  return fieldText(record_ + phoneOffset, phoneWidth);
}

String BbsConfig::packetId() const {
  return fieldText(record_ + packetIdOffset, packetIdWidth);
}
