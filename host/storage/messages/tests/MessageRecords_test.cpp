/*
 * Pins the byte layout of the area record and the message record by storing filled objects and
 * comparing bytes at literal offsets. A store() and load() pair that agreed on a wrong offset
 * would still pass a round trip, so the bytes are checked as well as what load() gives back. The
 * remaining tests store texts that are too long and look at how much of them returns.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/storage/messages/MessageArea.h"
#include "host/storage/messages/StoredMessage.h"

namespace {

TEST(MessageArea, RecordFieldsSitAtTheirOffsets) {
  MessageArea area;
  area.number = 0x0102;
  area.name = "General";
  area.kind = MessageArea::kindPrivateOnly;
  area.readAccess = {10, 0x80000001u};
  area.writeAccess = {20, 0};
  area.sysopAccess = {100, 0x40000000u};
  area.shortName = "Gen";
  area.qwkName = "GENERAL";
  // Filled with 0xEE so that a byte store() skips shows up; a buffer of zeros would hide it.
  std::vector<std::uint8_t> record(MessageArea::recordSize, 0xEE);
  area.store(record.data());

  EXPECT_EQ(record[0], 0x02);
  EXPECT_EQ(record[1], 0x01);
  EXPECT_EQ(std::memcmp(&record[2], "General\0", 8), 0);
  EXPECT_EQ(record[33], 1);
  // Level in two bytes, then flags in four, low byte first: 0x80000001 becomes 01 00 00 80.
  const std::uint8_t read[] = {10, 0, 0x01, 0, 0, 0x80};
  EXPECT_EQ(std::memcmp(&record[117], read, 6), 0);
  const std::uint8_t write[] = {20, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(&record[123], write, 6), 0);
  const std::uint8_t sysop[] = {100, 0, 0, 0, 0, 0x40};
  EXPECT_EQ(std::memcmp(&record[129], sysop, 6), 0);
  EXPECT_EQ(std::memcmp(&record[243], "Gen\0", 4), 0);
  EXPECT_EQ(std::memcmp(&record[264], "GENERAL\0", 8), 0);
  // Bytes the layout does not name are zero, never left over from the buffer.
  for (int i : {34, 116, 135, 242, 284})
    EXPECT_EQ(record[i], 0) << i;

  EXPECT_EQ(MessageArea::load(record.data()), area);
}

TEST(MessageArea, LongTextsAreCutToTheirFields) {
  MessageArea area;
  area.number = 1;
  area.name = std::string(40, 'N');
  area.qwkName = std::string(30, 'Q');
  std::vector<std::uint8_t> record(MessageArea::recordSize);
  area.store(record.data());
  MessageArea back = MessageArea::load(record.data());
  EXPECT_EQ(back.name, std::string(30, 'N'));
  EXPECT_EQ(back.qwkName, std::string(20, 'Q'));
  // The name starts at offset 2 and keeps 30 characters, so it fills bytes 2 to 31 and byte 32 is
  // its closing zero.
  EXPECT_EQ(record[32], 0);
}

TEST(StoredMessage, RecordFieldsSitAtTheirOffsets) {
  StoredMessage message;
  message.area = 7;
  message.number = 70000;
  message.id = 70000;
  message.from = "Sysop";
  message.to = "All";
  message.subject = "Welcome";
  message.attributes = StoredMessage::attributePrivate | StoredMessage::attributeReceived;
  message.year = 2155;
  message.month = 12;
  message.day = 31;
  message.hour = 23;
  message.minute = 59;
  message.replyTo = 69999;
  std::vector<std::uint8_t> record(StoredMessage::recordSize, 0xEE);
  message.store(record.data());

  // 70000 is 0x00011170, so its low byte 0x70 comes first. The value needs more than 16 bits, so a
  // field cut to two bytes would be noticed.
  const std::uint8_t number[] = {0x70, 0x11, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(&record[0], number, 4), 0);
  EXPECT_EQ(std::memcmp(&record[4], number, 4), 0);
  EXPECT_EQ(std::memcmp(&record[8], "Sysop\0", 6), 0);
  EXPECT_EQ(std::memcmp(&record[44], "All\0", 4), 0);
  EXPECT_EQ(std::memcmp(&record[80], "Welcome\0", 8), 0);
  EXPECT_EQ(record[146], 3);
  EXPECT_EQ(record[150], 31);
  EXPECT_EQ(record[151], 12);
  EXPECT_EQ(record[152], 255); // 2155 - 1900: the last year the byte holds
  EXPECT_EQ(record[153], 23);
  EXPECT_EQ(record[154], 59);
  const std::uint8_t reply[] = {0x6F, 0x11, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(&record[162], reply, 4), 0);
  EXPECT_EQ(record[166], 7);
  EXPECT_EQ(record[167], 0);

  StoredMessage back = StoredMessage::load(record.data());
  EXPECT_EQ(back.number, 70000);
  EXPECT_EQ(back.year, 2155);
  EXPECT_EQ(back.subject, "Welcome");
  EXPECT_EQ(back.area, 7);
  EXPECT_TRUE(back.isPrivate());
}

TEST(StoredMessage, SubjectKeepsSixtyFiveCharacters) {
  StoredMessage message;
  message.year = 1994;
  // Both texts are five characters longer than their fields: 70 against 65 here, 40 against 35 for
  // the name.
  message.subject = std::string(70, 's');
  message.from = std::string(40, 'f');
  std::vector<std::uint8_t> record(StoredMessage::recordSize);
  message.store(record.data());
  StoredMessage back = StoredMessage::load(record.data());
  EXPECT_EQ(back.subject.size(), 65u);
  EXPECT_EQ(back.from.size(), 35u);
}

} // namespace
