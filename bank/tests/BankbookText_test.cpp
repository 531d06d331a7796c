/*
 * Checks the text made from one bankbook record. A session start becomes a heading with date, time
 * and user name; other known types become an indented bullet with a wording, the amount and, for
 * transfers, the other user. Colour codes appear only when a colour set is passed.
 */
#include "bank/BankbookText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The seconds, 33, and the year are set although no expected line shows them.
BankbookRecord makeRecord(std::uint16_t type, std::uint16_t amount, const char *other = "") {
  BankbookRecord record;
  record.setUserName("Anna Berg");
  record.setOtherName(other);
  record.setDate(Date(5, 3, 94));
  record.setTime(Time(14, 7, 33));
  record.setAmount(amount);
  record.setType(type);
  return record;
}

// Fifteen blanks, the bullet byte 0xFE and a blank, shared by the transaction lines without
// colours.
const std::string indent = "               \xfe ";

TEST(BankbookText, EveryTypeHasItsWording) {
  struct Case {
    std::uint16_t type;
    const char *wording;
  } cases[] = {
      {1, "deposited 30 minutes via an external door."},
      {2, "withdrawn 30 minutes via an external door."},
      {3, "borrowed 30 minutes via an external door."},
      {10, "deposited 30 minutes."},
      {11, "deposited 30 kbytes."},
      {12, "withdrawn 30 minutes."},
      {13, "withdrawn 30 kbytes."},
      {14, "transfered 30 minutes to Carl Dahl."},
      {15, "transfered 30 kbytes to Carl Dahl."},
      {16, "buy 30 minutes."},
      {17, "buy 30 kbytes."},
      {18, "lend 30 minutes."},
      {19, "lend 30 kbytes."},
      {20, "repay 30 minutes."},
      {21, "repay 30 kbytes."},
      {22, "forced repay of 30 minutes."},
      {23, "forced repay of 30 kbytes."},
      // Unknown types keep the indentation and bullet but have no wording.
      {4, ""},
      {9, ""},
      {24, ""},
      {65535, ""},
  };
  // All rows carry the other name, so the test also shows that types apart from 14 and 15 leave it
  // out.
  for (const Case &c : cases) {
    BankbookRecord record = makeRecord(c.type, 30, "Carl Dahl");
    EXPECT_EQ(std::string(bankbookLine(record).text()), indent + c.wording) << c.type;
  }
}

// The largest 16-bit amount must print as 65535 and not as a negative number.
TEST(BankbookText, ColoursGoBeforeBulletAndWording) {
  BankbookRecord record = makeRecord(12, 65535);
  EXPECT_EQ(std::string(bankbookLine(record, &viewerBankbookColours).text()),
            "               \x05\xfe \x07withdrawn 65535 minutes.");
}

TEST(BankbookText, SessionStartIsAHeadingWithoutTheAmount) {
  BankbookRecord record = makeRecord(0, 77);
  EXPECT_EQ(std::string(bankbookLine(record).text()),
            "05 Mar (14:07) Anna Berg started the timebank.");
  // The literals are split after the colour bytes because a hex escape takes in every hex digit
  // that follows: \x03 would swallow the 05 of the date, and \x06 the A of Anna.
  EXPECT_EQ(std::string(bankbookLine(record, &viewerBankbookColours).text()),
            "\x03"
            "05 Mar (14:07) \x06"
            "Anna Berg started the timebank.");
  // The heading's date and time are as wide as the indentation of the transactions.
  EXPECT_EQ(std::string("05 Mar (14:07)").size(), static_cast<std::size_t>(bankbookIndent - 1));
}

TEST(BankbookText, AmountIsUnpadded) {
  EXPECT_EQ(std::string(bankbookLine(makeRecord(10, 0)).text()), indent + "deposited 0 minutes.");
  EXPECT_EQ(std::string(bankbookLine(makeRecord(11, 7)).text()), indent + "deposited 7 kbytes.");
}

} // namespace
