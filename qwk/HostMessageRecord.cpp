/*
 * Steps through an area's messages with one buffer that holds the current message. readFirst
 * starts the walk and readNext continues it from the buffer's contents, so the two must be called
 * in that order and the bytes left alone between them. The getters decode fields from the same
 * buffer, and their values change with each step.
 */
#include "qwk/HostMessageRecord.h"

#include "frame/HostServices.h"

#include <cstring>
#include <strings.h>

namespace {
constexpr int16_t forward = 1;
} // namespace

HostMessageRecord::HostMessageRecord() {
  std::memset(bytes_, 0, bufferSize);
}

bool HostMessageRecord::readFirst(int16_t area, int32_t from) {
  // A new walk needs nothing from the old record, so it is wiped before the host fills it.
  std::memset(bytes_, 0, bufferSize);
  return HostFirstMessage(bytes_, area, forward, from) != 0;
}

bool HostMessageRecord::readNext(int16_t area) {
  // The host goes on from the message the record holds, so the record stays as it is.
  return HostNextMessage(bytes_, area, forward) != 0;
}

int32_t HostMessageRecord::number() const {
  return MessageLayout::number.get(bytes_);
}

int32_t HostMessageRecord::id() const {
  return MessageLayout::id.get(bytes_);
}

String HostMessageRecord::from() const {
  return String(MessageLayout::from.get(bytes_).c_str());
}

String HostMessageRecord::to() const {
  return String(MessageLayout::to.get(bytes_).c_str());
}

String HostMessageRecord::subject() const {
  return String(MessageLayout::subject.get(bytes_).c_str());
}

bool HostMessageRecord::isTo(const String &name) const {
  std::size_t length = MessageLayout::to.length(bytes_);
  // Equal lengths are required first, so "Ann" does not match "Anna". The length also bounds the
  // comparison, which then needs no zero byte in the field.
  return static_cast<int>(length) == name.length() &&
         strncasecmp(toField(), name.text(), length) == 0;
}

uint32_t HostMessageRecord::attributes() const {
  return MessageLayout::attributes.get(bytes_);
}

Date HostMessageRecord::date() const {
  return Date::load(MessageLayout::date.in(bytes_));
}

int32_t HostMessageRecord::replyTo() const {
  return MessageLayout::replyTo.get(bytes_);
}
