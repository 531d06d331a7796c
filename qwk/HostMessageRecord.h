#pragma once
// A view over the host's message record as HostFirstMessage and HostNextMessage fill it
// (common/MessageRecord.h).
#include "common/Date.h"
#include "common/MessageRecord.h"
#include "common/String.h"

#include <cstdint>

class HostMessageRecord {
public:
  // Room for the host's record; the host fills no more than this.
  static constexpr int bufferSize = MessageLayout::bufferSize;
  static constexpr int personWidth = MessageLayout::from.width;
  static constexpr int subjectWidth = MessageLayout::subject.width;

  HostMessageRecord();

  // HostFirstMessage from the given number on, or HostNextMessage after the message the record
  // holds, reading forward.
  bool readFirst(int16_t area, int32_t from);
  bool readNext(int16_t area);

  int32_t number() const;
  int32_t id() const;
  String from() const;
  String to() const;
  String subject() const;
  // The fields in place, for writers that take at most their first 25 characters (up to a
  // zero byte): no copy per message.
  const char *fromField() const { return MessageLayout::from.chars(bytes_); }
  const char *toField() const { return MessageLayout::to.chars(bytes_); }
  const char *subjectField() const { return MessageLayout::subject.chars(bytes_); }
  // True when the recipient is the name, letter case ignored.
  bool isTo(const String &name) const;
  uint32_t attributes() const;
  bool isPrivate() const { return (attributes() & MessageLayout::attributePrivate) != 0; }
  bool isReceived() const { return (attributes() & MessageLayout::attributeReceived) != 0; }
  Date date() const;
  int hour() const { return MessageLayout::hour.get(bytes_); }
  int minute() const { return MessageLayout::minute.get(bytes_); }
  int32_t replyTo() const;

  const uint8_t *bytes() const { return bytes_; }
  uint8_t *bytes() { return bytes_; }

private:
  uint8_t bytes_[bufferSize];
};
