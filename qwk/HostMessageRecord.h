#pragma once
// A view over the host's message record as HostFirstMessage and HostNextMessage fill it.
//
//   offset width field
//   0      4     message number, signed
//   4      4     message id, signed: the value a last-read pointer takes
//   8      36    sender, zero-terminated
//   44     36    recipient, zero-terminated
//   80     66    subject, zero-terminated
//   146    4     attributes: bit 0 private, bit 1 received
//   150    3     date: day, month, years since 1900
//   153    1     hour
//   154    1     minute
//   162    4     number of the message this one replies to, signed; 0 for none
#include "common/Date.h"
#include "common/String.h"

#include <cstdint>

class HostMessageRecord {
public:
  // Room for the host's record; the host fills no more than this.
  static constexpr int bufferSize = 1024;
  static constexpr int numberOffset = 0;
  static constexpr int idOffset = 4;
  static constexpr int fromOffset = 8;
  static constexpr int toOffset = 44;
  static constexpr int personWidth = 36;
  static constexpr int subjectOffset = 80;
  static constexpr int subjectWidth = 66;
  static constexpr int attributesOffset = 146;
  static constexpr int dateOffset = 150;
  static constexpr int hourOffset = 153;
  static constexpr int minuteOffset = 154;
  static constexpr int replyToOffset = 162;
  static constexpr uint32_t attributePrivate = 0x1;
  static constexpr uint32_t attributeReceived = 0x2;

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
