#include "qwk/HostMessageRecord.h"

#include "common/LittleEndian.h"
#include "frame/HostServices.h"
#include "qwk/FieldText.h"

#include <cstring>
#include <strings.h>

namespace {
constexpr int16_t forward = 1;
} // namespace

HostMessageRecord::HostMessageRecord() {
  std::memset(bytes_, 0, bufferSize);
}

bool HostMessageRecord::readFirst(int16_t area, int32_t from) {
  std::memset(bytes_, 0, bufferSize);
  return HostFirstMessage(bytes_, area, forward, from) != 0;
}

bool HostMessageRecord::readNext(int16_t area) {
  // The host goes on from the message the record holds, so the record stays as it is.
  return HostNextMessage(bytes_, area, forward) != 0;
}

int32_t HostMessageRecord::number() const {
  return LittleEndian::loadInt32(bytes_ + numberOffset);
}

int32_t HostMessageRecord::id() const {
  return LittleEndian::loadInt32(bytes_ + idOffset);
}

String HostMessageRecord::from() const {
  return fieldText(bytes_ + fromOffset, personWidth);
}

String HostMessageRecord::to() const {
  return fieldText(bytes_ + toOffset, personWidth);
}

String HostMessageRecord::subject() const {
  return fieldText(bytes_ + subjectOffset, subjectWidth);
}

bool HostMessageRecord::isTo(const String &name) const {
  std::size_t length = LittleEndian::textLength(bytes_ + toOffset, personWidth);
  return static_cast<int>(length) == name.length() &&
         strncasecmp(toField(), name.text(), length) == 0;
}

uint32_t HostMessageRecord::attributes() const {
  return LittleEndian::loadUInt32(bytes_ + attributesOffset);
}

Date HostMessageRecord::date() const {
  return Date::load(bytes_ + dateOffset);
}

int32_t HostMessageRecord::replyTo() const {
  return LittleEndian::loadInt32(bytes_ + replyToOffset);
}
