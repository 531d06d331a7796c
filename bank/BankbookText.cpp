/*
 * Turns one bankbook record into a line of text. bankbookLine splits on the type: a session start
 * becomes a heading built on the spot, and the other types get indentation, a bullet and the text
 * of bankbookWording, which searches a table by type. Colour codes go into the string as single
 * characters, so a coloured line holds more characters than it shows.
 */
#include "bank/BankbookText.h"

namespace {

struct Wording {
  std::uint16_t type;
  const char *before; // before the amount
  const char *after;  // after the amount (transfers: before the other name)
  bool namesOther;    // transfers: the other name and a full stop follow
};

// Session start has no row here, which is why bankbookWording gives an empty text for it. A new
// transaction type needs a row, or its line ends after the bullet.
constexpr Wording wordings[] = {
    {bankbookExternalDeposit, "deposited ", " minutes via an external door.", false},
    {bankbookExternalWithdrawal, "withdrawn ", " minutes via an external door.", false},
    {bankbookExternalLoan, "borrowed ", " minutes via an external door.", false},
    {bankbookDepositTime, "deposited ", " minutes.", false},
    {bankbookDepositKbytes, "deposited ", " kbytes.", false},
    {bankbookWithdrawTime, "withdrawn ", " minutes.", false},
    {bankbookWithdrawKbytes, "withdrawn ", " kbytes.", false},
    {bankbookTransferTime, "transfered ", " minutes to ", true},
    {bankbookTransferKbytes, "transfered ", " kbytes to ", true},
    {bankbookBuyTime, "buy ", " minutes.", false},
    {bankbookBuyKbytes, "buy ", " kbytes.", false},
    {bankbookLendTime, "lend ", " minutes.", false},
    {bankbookLendKbytes, "lend ", " kbytes.", false},
    {bankbookRepayTime, "repay ", " minutes.", false},
    {bankbookRepayKbytes, "repay ", " kbytes.", false},
    {bankbookForcedRepayTime, "forced repay of ", " minutes.", false},
    {bankbookForcedRepayKbytes, "forced repay of ", " kbytes.", false},
};

// The pointer to member lets one null test cover all four colours; with null the line stays as it
// is.
void appendColour(String &line, const BankbookColours *colours, char BankbookColours::*which) {
  if (colours != nullptr)
    line += colours->*which;
}

} // namespace

String bankbookWording(const BankbookRecord &record) {
  String text;
  for (const Wording &wording : wordings) {
    if (wording.type != record.type())
      continue;
    text += wording.before;
    text += static_cast<std::int32_t>(record.amount());
    text += wording.after;
    // Type 14 with amount 30 and other name Ann gives "transfered 30 minutes to Ann."
    if (wording.namesOther) {
      text += record.otherName();
      text += ".";
    }
    break;
  }
  return text;
}

String bankbookLine(const BankbookRecord &record, const BankbookColours *colours) {
  String line;
  if (record.type() == bankbookSessionStart) {
    appendColour(line, colours, &BankbookColours::date);
    line += record.date().format("DD MMM");
    line += " (";
    line += record.time().format("HH:MM");
    line += ") ";
    appendColour(line, colours, &BankbookColours::name);
    line += record.userName();
    line += " started the timebank.";
    return line;
  }
  // A heading's "05 Mar (14:07) " is 15 characters, so the bullet falls under the first letter of
  // the name.
  line += String(' ', bankbookIndent);
  appendColour(line, colours, &BankbookColours::bullet);
  line += "\xfe ";
  appendColour(line, colours, &BankbookColours::text);
  line += bankbookWording(record);
  return line;
}
