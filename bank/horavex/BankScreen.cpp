/*
 * Paints the bank's screens and supplies the title, error and input helpers that the operations
 * share. The account screen is made in two passes: drawAccountScreen prints frames and labels line
 * by line, then showAccountValues places the numbers at fixed positions. A changed balance
 * therefore needs only the second pass, but a row added to the first shifts what the second, the
 * menu marker and the prompts expect. Colours are control characters inside the texts.
 */
#include "bank/horavex/BankScreen.h"

#include "bank/BankError.h"
#include "frame/HostServices.h"
#include "frame/screen/Screen.h"

namespace {

const char *const rule = "\xc4";

String rules(int count) {
  return String('\xc4', count);
}

// " " colour 5, then the pieces: the separator rows of the account screen.
void printRuleRow(const String &line) {
  HostPrintf(" \x05%s\n", line.text());
}

} // namespace

void showBankError(int code) {
  const char *message = bankErrorMessage(code);
  // A code without a message shows nothing and does not wait.
  if (message == nullptr)
    return;
  String text("\x01"
              "Error: \x03");
  text += message;
  text.justify(String::justifyCentre, 80);
  HostGotoXY(1, 23);
  HostPrintf("%s", text.text());
  // Waiting here keeps the message readable; the menu clears rows 22 to 24 as soon as control
  // returns to it.
  pressEnter(24);
}

void showOperationTitle(const char *title) {
  String text(title);
  text.justify(String::justifyCentre, menuCellWidth);
  // With its right side trimmed, the title does not cover what stood to its right, so runOperation
  // blanks the cell before an operation sets its title.
  text.trimRight();
  HostGotoXY(menuCellColumn, menuCellRow);
  HostPrintf("\x03%s", text.text());
}

void clearBankRows(int first, int last) {
  clearRows(first, last);
}

std::int16_t readAmount() {
  // Zero-filled, so parseAmount finds an empty text if no input is stored.
  char answer[8] = {};
  HostInput(answer, 4, HostCall::inputDigits);
  return parseAmount(answer);
}

void drawScreenTop() {
  HostPrintf("\x0c");
  HostGotoXY(1, 1);
  printRuleRow(rules(78));
  printCentred(2, "\x07%s v%s \xc4 %s\n", bankName, bankVersion, bankTitle);
  printRuleRow(rules(78));
  // Leaves row 4 empty for drawOwnerLine, which fills it by position.
  HostPrintf("\n");
  // One blank, 38 lines and then the junction put the divider at column 40, where the label rows
  // print their vertical bar.
  printRuleRow(rules(38) + "\xc2" + rules(39));
}

void drawColumnsRule() {
  printRuleRow(rules(38) + "\xc5" + rules(39));
}

void drawMenuTopRule() {
  // Closes the upper divider at column 40 and opens the menu's borders at columns 3, 28, 53 and
  // 78. The pieces add up to 78 characters, like the other rules.
  printRuleRow(String(rule) + "\xc2" + rules(24) + "\xc2" + rules(11) + "\xc1" + rules(12) +
               "\xc2" + rules(24) + "\xc2" + rule);
}

void drawOwnerLine(const char *prefix, const String &name) {
  String owner(prefix);
  owner += name;
  owner.justify(String::justifyCentre, 79);
  HostGotoXY(1, 4);
  HostPrintf("\x02%s", owner.text());
}

// Rows 6 to 8 hold the balances and today's totals, 10 and 11 the loans, 13 to 15 what remains,
// and 17 to 20 the menu. The frame ends at row 21, which leaves 22 to 24 free for prompts and
// errors.
void drawAccountScreen(const BankSession &session) {
  drawScreenTop();
  HostPrintf("  \x06Total Time Deposited \x07.......:        \x05\xb3  \x06Total KByte Deposited "
             "\x07.......:\n");
  HostPrintf("  \x06Today Time Deposited \x07.......:        \x05\xb3  \x06Today KByte Deposited "
             "\x07.......:\n");
  HostPrintf("  \x06Today Time Withdrawn \x07.......:        \x05\xb3  \x06Today KByte Withdrawn "
             "\x07.......:\n");
  drawColumnsRule();
  HostPrintf("  \x06Time to pay back \x07...........:        \x05\xb3  \x06KByte to pay back "
             "\x07...........:\n");
  HostPrintf("  \x06"
             "Days until payback date \x07....:        \x05\xb3  \x06"
             "Days until payback date \x07.....:\n");
  drawColumnsRule();
  HostPrintf("  \x06Remaining time to withdraw \x07.:        \x05\xb3  \x06Remaining KBytes to "
             "withdraw \x07:\n");
  HostPrintf("  \x06Remaining time to deposit \x07..:        \x05\xb3  \x06Remaining KBytes to "
             "deposit \x07.:\n");
  HostPrintf("  \x06Remaining time for today \x07...:        \x05\xb3  \x06Remaining KBytes for "
             "today \x07..:\n");
  drawMenuTopRule();
  // The literals break after an escape wherever the next letter is a hex digit, as with D and B
  // here; joined, the letter would become part of the escape.
  HostPrintf(" \x05 \xb3 \x01"
             "D\x06"
             "eposit  Time / KByte  \x05\xb3 \x06"
             "B\x01O\x06"
             "rrow from the bank   \x05\xb3 \x01L\x06ist user accounts     \x05\xb3\n");
  HostPrintf(" \x05 \xb3 \x01W\x06ithdraw Time / KByte  \x05\xb3 \x06Re\x01P\x06"
             "ay a loan t/t bank  \x05\xb3 \x06List the ban\x01K\x06"
             "book      \x05\xb3\n");
  HostPrintf(" \x05 \xb3 \x01T\x06ransfer Time / KByte  \x05\xc3%s\xb4 \x01R\x06"
             "edraw the screen      \x05\xb3 \n",
             rules(24).text());
  HostPrintf(" \x05 \xb3 \x01"
             "B\x06uy      Time / KByte  \x05\xb3%s\xb3 \x01Q\x06"
             "uit Horavex!          \x05\xb3 \n",
             String(' ', 24).text());
  HostPrintf(" \x05 \xc0%s\xc1%s\xc1%s\xd9 \n", rules(24).text(), rules(24).text(),
             rules(24).text());

  // Drawn last because it moves the cursor back to row 4, while the rows above depend on each line
  // following the one before.
  drawOwnerLine("Account for ", session.callerName());
}

void printAccountValue(int column, int row, unsigned value) {
  HostGotoXY(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
  // Five columns hold the largest 16-bit value, 65535, and the padding wipes older digits: 9
  // printed over 120 leaves no stray figures.
  HostPrintf("\x03%5u", value);
}

void printPaybackDays(int column, int row, std::uint16_t borrowed, std::int16_t days) {
  HostGotoXY(static_cast<std::int16_t>(column), static_cast<std::int16_t>(row));
  // An open loan with 3 days or fewer left, overdue ones included, gets colour 0x13. With 60
  // borrowed, 3 days gives 0x13 and 4 days 0x03; without a loan the count keeps 0x03 even at 0.
  HostPrintf("%c%5d", borrowed != 0 && days <= 3 ? 0x13 : 0x03, days);
}

void showAccountValues(const BankSession &session) {
  AccountFields account = session.account();
  const BankRules &rules = session.rules;
  // Allowance and date are fetched once, so the figures on the screen agree with each other.
  LiveAllowance live = session.live();
  Date today = session.today();

  // Columns 33 and 74 lie in the blanks after the labels' colons, left and right of the divider;
  // the rows must match those of drawAccountScreen.
  printAccountValue(33, 6, account.timeBalance());
  printAccountValue(33, 7, account.timeDepositedToday());
  printAccountValue(33, 8, account.timeWithdrawnToday());
  printAccountValue(74, 6, account.kbyteBalance());
  printAccountValue(74, 7, account.kbytesDepositedToday());
  printAccountValue(74, 8, account.kbytesWithdrawnToday());
  printAccountValue(33, 10, account.timeBorrowed());
  printPaybackDays(33, 11, account.timeBorrowed(),
                   daysUntilPayback(account.timeBorrowed(), account.timePaybackDate(), today));
  printAccountValue(74, 10, account.kbytesBorrowed());
  printPaybackDays(74, 11, account.kbytesBorrowed(),
                   daysUntilPayback(account.kbytesBorrowed(), account.kbytePaybackDate(), today));
  printAccountValue(33, 13, timeWithdrawable(account, rules, live));
  printAccountValue(33, 14, timeDepositable(account, rules, live));
  printAccountValue(33, 15, static_cast<std::uint16_t>(live.timeLeft));
  printAccountValue(74, 13, kbytesWithdrawable(account, rules));
  printAccountValue(74, 14, kbytesDepositable(account, rules, live));
  printAccountValue(74, 15, static_cast<std::uint16_t>(live.kbytesLeft));
}

void showIntroScreen() {
  HostPrintf("\x0c");
  // The boxes come first because the text goes inside them: rows 8 and 9 into the upper one, row
  // 15 into the lower.
  drawBox(2, 7, 79, 12, 5, 2);
  drawBox(2, 14, 79, 16, 2, 1);
  printCentred(8, "%c%s %s", 6, bankName, bankVersion);
  printCentred(9, "%cThe Talvenix Advanced TimeBank.", 5);
  printCentred(15, "%cBuilt on %s at %s", 7, bankBuildDate(), bankBuildTime());
  pressEnter(23);
}

void printBankBanner() {
  String banner = makeColourBanner(bankName, bankVersion, bankTitle,
                                   "Minutes and kbytes saved, lent and repaid for every caller");
  // Passed through %s so that a percent sign in the banner would not be read as a format.
  HostPrintf("%s", banner.text());
}
