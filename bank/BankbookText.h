#pragma once
// The bankbook as people read it: one line of text per record. A session start is a heading
// with date, time and name; every transaction is an indented line saying what happened.
#include "common/BankbookRecord.h"
#include "common/String.h"

// The four colour codes of a bankbook line.
struct BankbookColours {
  char date;   // date and time of a heading
  char bullet; // the square bullet of a transaction
  char name;   // the name in a heading
  char text;   // the wording of a transaction
};

// The colours of the bankbook viewer.
constexpr BankbookColours viewerBankbookColours{3, 5, 6, 7};

// Width of a heading's date and time, the indentation of a transaction line.
constexpr int bankbookIndent = 15;

// The line of a record, without a line end. Without colours (null) no colour codes are
// inserted. Type 0: "05 Mar (14:07) Name started the timebank."; any other type: 15 spaces,
// "\xfe ", and the wording of the type ("deposited 30 minutes."), none for an unknown type.
String bankbookLine(const BankbookRecord &record, const BankbookColours *colours = nullptr);

// The wording of a transaction type alone ("deposited 30 minutes."); empty for type 0 and for
// unknown types.
String bankbookWording(const BankbookRecord &record);
