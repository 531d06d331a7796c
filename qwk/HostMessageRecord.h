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
  static constexpr int bufferSize = MessageRecord::bufferSize;
  static constexpr int numberOffset = MessageRecord::numberOffset;
  static constexpr int idOffset = MessageRecord::idOffset;
  static constexpr int fromOffset = MessageRecord::fromOffset;
  static constexpr int toOffset = MessageRecord::toOffset;
  static constexpr int personWidth = MessageRecord::personWidth;
  static constexpr int subjectOffset = MessageRecord::subjectOffset;
  static constexpr int subjectWidth = MessageRecord::subjectWidth;
  static constexpr int attributesOffset = MessageRecord::attributesOffset;
  static constexpr int dateOffset = MessageRecord::dateOffset;
  static constexpr int hourOffset = MessageRecord::hourOffset;
  static constexpr int minuteOffset = MessageRecord::minuteOffset;
  static constexpr int replyToOffset = MessageRecord::replyToOffset;
  static constexpr uint32_t attributePrivate = MessageRecord::attributePrivate;
  static constexpr uint32_t attributeReceived = MessageRecord::attributeReceived;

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
  const char *fromField() const { return reinterpret_cast<const char *>(bytes_ + fromOffset); }
  const char *toField() const { return reinterpret_cast<const char *>(bytes_ + toOffset); }
  const char *subjectField() const {
    return reinterpret_cast<const char *>(bytes_ + subjectOffset);
  }
  // True when the recipient is the name, letter case ignored.
  bool isTo(const String &name) const;
  uint32_t attributes() const;
  bool isPrivate() const { return (attributes() & attributePrivate) != 0; }
  bool isReceived() const { return (attributes() & attributeReceived) != 0; }
  Date date() const;
  int hour() const { return bytes_[hourOffset]; }
  int minute() const { return bytes_[minuteOffset]; }
  int32_t replyTo() const;

  const uint8_t *bytes() const { return bytes_; }
  uint8_t *bytes() { return bytes_; }

private:
  uint8_t bytes_[bufferSize];
};
