/*
 * Converts a message to and from its fixed-size record, with offsets and widths taken from
 * MessageLayout, so store() and load() have to name the same fields. The body text takes no part:
 * a loaded message has an empty text.
 */
#include "host/storage/messages/StoredMessage.h"

#include <cstring>

void StoredMessage::store(std::uint8_t *record) const {
  // Cleared first, so bytes that no field covers are zero instead of whatever the caller's buffer
  // held.
  std::memset(record, 0, recordSize);
  MessageLayout::number.set(record, number);
  MessageLayout::id.set(record, id);
  MessageLayout::from.set(record, from);
  MessageLayout::to.set(record, to);
  MessageLayout::subject.set(record, subject);
  MessageLayout::attributes.set(record, attributes);
  std::uint8_t *date = MessageLayout::date.in(record);
  date[0] = static_cast<std::uint8_t>(day);
  date[1] = static_cast<std::uint8_t>(month);
  // The year is one byte counted from 1900: 1994 is stored as 94 and 2155 as 255, the highest;
  // load() adds the 1900 back.
  date[2] = static_cast<std::uint8_t>(year - 1900);
  MessageLayout::hour.set(record, static_cast<std::uint8_t>(hour));
  MessageLayout::minute.set(record, static_cast<std::uint8_t>(minute));
  MessageLayout::replyTo.set(record, replyTo);
  MessageLayout::area.set(record, static_cast<std::uint16_t>(area));
}

StoredMessage StoredMessage::load(const std::uint8_t *record) {
  StoredMessage message;
  message.number = MessageLayout::number.get(record);
  message.id = MessageLayout::id.get(record);
  message.from = MessageLayout::from.get(record);
  message.to = MessageLayout::to.get(record);
  message.subject = MessageLayout::subject.get(record);
  message.attributes = MessageLayout::attributes.get(record);
  const std::uint8_t *date = MessageLayout::date.in(record);
  message.day = date[0];
  message.month = date[1];
  message.year = 1900 + date[2];
  message.hour = MessageLayout::hour.get(record);
  message.minute = MessageLayout::minute.get(record);
  message.replyTo = MessageLayout::replyTo.get(record);
  message.area = MessageLayout::area.get(record);
  return message;
}
