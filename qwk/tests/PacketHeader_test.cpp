/*
 * Fills PacketHeader objects through their setters and compares the resulting 128 bytes with
 * literal columns. Texts and decimal numbers stand at the left of their fields with blanks behind
 * them, while area and packet number are binary. The setters write into one record that bytesOf
 * copies to a string, so the tests can pick out columns by offset.
 */
#include "qwk/PacketHeader.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string bytesOf(const PacketHeader &header) {
  return std::string(reinterpret_cast<const char *>(header.bytes()), PacketHeader::blockSize);
}

TEST(PacketHeader, HoldsEveryFieldInItsColumns) {
  PacketHeader header;
  header.setStatus(false, false);
  header.setNumber(1234);
  header.setDate(Date(7, 11, 94));
  header.setTime(9, 5);
  header.setTo("John O'Neil");
  header.setFrom("Sysop");
  header.setSubject("Re: the meeting");
  header.setReference(70000);
  header.setBlockCount(3);
  header.setArea(0x0203);
  header.setPacketNumber(0x0102);
  // Columns by offset: status 0, number 1, month-day-year 8, time 16, To 21, From 46, Subject 71,
  // reference 108, block count 116, the E1 mark 122. To and From turn to capitals; the subject
  // keeps its case.
  std::string expected = " 1234   11-07-9409:05JOHN O'NEIL              SYSOP                    "
                         "Re: the meeting                      70000   3     \xE1";
  // Low byte first: area 0x0203 gives 03 02 and packet number 0x0102 gives 02 01. The last blank
  // is byte 127.
  expected += std::string("\x03\x02\x02\x01 ", 5);
  ASSERT_EQ(expected.size(), 128u);
  EXPECT_EQ(bytesOf(header), expected);
}

TEST(PacketHeader, LongTextsAreCutAndAMissingReferenceStaysBlank) {
  PacketHeader header;
  header.setNumber(12345678);
  header.setTo("abcdefghijklmnopqrstuvwxyz0123");
  header.setFrom("");
  header.setSubject("Subject that is longer than the field");
  header.setReference(0);
  std::string bytes = bytesOf(header);
  // Cutting keeps the leading characters, so 12345678 loses its last digit.
  EXPECT_EQ(bytes.substr(1, 7), "1234567");
  EXPECT_EQ(bytes.substr(21, 25), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(bytes.substr(46, 25), std::string(25, ' '));
  EXPECT_EQ(bytes.substr(71, 25), "Subject that is longer th");
  EXPECT_EQ(bytes.substr(96, 20), std::string(20, ' '));
  EXPECT_EQ(static_cast<uint8_t>(bytes[122]), 0xE1);
  EXPECT_EQ(bytes[127], ' ');
}

TEST(PacketHeader, StatusByteFollowsPrivateAndReceived) {
  struct {
    bool isPrivate, received;
    char status;
  } cases[] = {{false, false, ' '}, {false, true, '-'}, {true, false, '*'}, {true, true, '+'}};
  for (auto &c : cases) {
    PacketHeader header;
    header.setStatus(c.isPrivate, c.received);
    EXPECT_EQ(static_cast<char>(header.bytes()[0]), c.status);
  }
}

TEST(PacketHeader, DatesAfter1999UseTheLastTwoDigits) {
  PacketHeader header;
  header.setDate(Date(31, 12, 255)); // 2155, the last year a date byte holds
  EXPECT_EQ(std::string(reinterpret_cast<const char *>(header.bytes()) + 8, 8), "12-31-55");
}

} // namespace
