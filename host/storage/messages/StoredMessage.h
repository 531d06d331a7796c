#pragma once

#include <cstdint>
#include <string>

#include "common/MessageRecord.h"

// A message of the message base. The plug-ins get it as the message record that
// HostFirstMessage and HostNextMessage fill, 168 bytes (common/MessageRecord.h).
//
// In this message base a message keeps its number for good (numbers are given from 1 up in
// each area and never reused), so number and id are the same value.
struct StoredMessage {
  static constexpr int recordSize = MessageLayout::size;
  static constexpr int nameWidth = MessageLayout::from.width;
  static constexpr int subjectWidth = MessageLayout::subject.width;

  static constexpr std::uint32_t attributePrivate = MessageLayout::attributePrivate;
  static constexpr std::uint32_t attributeReceived = MessageLayout::attributeReceived;

  int area = 0;
  std::int32_t number = 0;
  std::int32_t id = 0;
  std::string from;
  std::string to;
  std::string subject;
  std::uint32_t attributes = 0;
  int year = 0; // full year, 1900 to 2155
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  std::int32_t replyTo = 0;
  // The body with LF line ends (not part of the record; see HostMessageText).
  std::string text;

  bool isPrivate() const { return (attributes & attributePrivate) != 0; }

  // Fills all recordSize bytes; texts longer than their fields are cut.
  void store(std::uint8_t *record) const;
  // Everything but the text.
  static StoredMessage load(const std::uint8_t *record);
};
