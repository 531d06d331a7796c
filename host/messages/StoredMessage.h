#pragma once

#include <cstdint>
#include <string>

// A message of the message base. The plug-ins get it as the message record that
// HostFirstMessage and HostNextMessage fill, 168 bytes:
//
// | offset | width | field                                                          |
// |--------|-------|----------------------------------------------------------------|
// | 0      | 4     | number, signed 32-bit                                          |
// | 4      | 4     | id, signed 32-bit: the value a last-read pointer takes         |
// | 8      | 36    | from, zero-terminated (up to 35 characters)                    |
// | 44     | 36    | to, zero-terminated                                            |
// | 80     | 66    | subject, zero-terminated (up to 65 characters)                 |
// | 146    | 4     | attributes: bit 0 private, bit 1 received                      |
// | 150    | 3     | date: day, month, years since 1900 (unsigned, up to 2155)      |
// | 153    | 1     | hour                                                           |
// | 154    | 1     | minute                                                         |
// | 155    | 7     | zero                                                           |
// | 162    | 4     | replyTo: number of the message this one answers, 0 for none    |
// | 166    | 2     | area: the host's note of the area the record came from         |
//
// In this message base a message keeps its number for good (numbers are given from 1 up in
// each area and never reused), so number and id are the same value.
struct StoredMessage {
  static constexpr int recordSize = 168;
  static constexpr int numberOffset = 0;
  static constexpr int idOffset = 4;
  static constexpr int fromOffset = 8;
  static constexpr int toOffset = 44;
  static constexpr int nameWidth = 36;
  static constexpr int subjectOffset = 80;
  static constexpr int subjectWidth = 66;
  static constexpr int attributesOffset = 146;
  static constexpr int dateOffset = 150;
  static constexpr int hourOffset = 153;
  static constexpr int minuteOffset = 154;
  static constexpr int replyToOffset = 162;
  static constexpr int areaOffset = 166;

  static constexpr std::uint32_t attributePrivate = 0x1;
  static constexpr std::uint32_t attributeReceived = 0x2;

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
