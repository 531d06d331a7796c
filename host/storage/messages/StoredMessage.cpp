#include "host/storage/messages/StoredMessage.h"

#include <cstring>

#include "host/storage/messages/RecordBytes.h"

using namespace MessageBytes;

void StoredMessage::store(std::uint8_t *record) const {
  std::memset(record, 0, recordSize);
  put32(record + numberOffset, static_cast<std::uint32_t>(number));
  put32(record + idOffset, static_cast<std::uint32_t>(id));
  putText(record + fromOffset, nameWidth, from);
  putText(record + toOffset, nameWidth, to);
  putText(record + subjectOffset, subjectWidth, subject);
  put32(record + attributesOffset, attributes);
  record[dateOffset] = static_cast<std::uint8_t>(day);
  record[dateOffset + 1] = static_cast<std::uint8_t>(month);
  record[dateOffset + 2] = static_cast<std::uint8_t>(year - 1900);
  record[hourOffset] = static_cast<std::uint8_t>(hour);
  record[minuteOffset] = static_cast<std::uint8_t>(minute);
  put32(record + replyToOffset, static_cast<std::uint32_t>(replyTo));
  put16(record + areaOffset, static_cast<std::uint16_t>(area));
}

StoredMessage StoredMessage::load(const std::uint8_t *record) {
  StoredMessage message;
  message.number = static_cast<std::int32_t>(get32(record + numberOffset));
  message.id = static_cast<std::int32_t>(get32(record + idOffset));
  message.from = getText(record + fromOffset, nameWidth);
  message.to = getText(record + toOffset, nameWidth);
  message.subject = getText(record + subjectOffset, subjectWidth);
  message.attributes = get32(record + attributesOffset);
  message.day = record[dateOffset];
  message.month = record[dateOffset + 1];
  message.year = 1900 + record[dateOffset + 2];
  message.hour = record[hourOffset];
  message.minute = record[minuteOffset];
  message.replyTo = static_cast<std::int32_t>(get32(record + replyToOffset));
  message.area = get16(record + areaOffset);
  return message;
}
