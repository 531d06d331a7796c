/*
 * Lets the sysop edit one user's account at a time in a key-driven loop. sysopMenu picks a user,
 * reads the record into an EditedAccount, paints the frame and the values, and turns each key into
 * an edit, a list, a message or a new pick. The editors change just the copy, through an
 * AccountFields view, and answer true when they did; the loop then writes the copy back. Two flags
 * carry what the next pass must repaint, and valuesDue doubles as the mark of a change still to be
 * stored.
 */
#include "bank/horavex/SysopMenu.h"

#include <cstdlib>

#include "bank/BankError.h"
#include "bank/BankLimits.h"
#include "bank/horavex/BankScreen.h"
#include "bank/horavex/UserLists.h"
#include "common/HostUserRecord.h"
#include "frame/HostServices.h"
#include "frame/screen/MessageWriter.h"
#include "frame/screen/Screen.h"

namespace {

// The Select prompt, the editors and the clear question take turns on this row; the loop blanks it
// before it asks for the next key.
constexpr int selectRow = 17;
// The most a 16-bit counter holds. Five digits let 70000 be typed, so runEditor compares with this
// before its cast, which would otherwise store 70000 as 4464.
constexpr std::int32_t counterMaximum = 65535;
constexpr int counterDigits = 5;
constexpr int daysMaximum = 365;
constexpr int daysDigits = 3;

// The account being edited: its user's record number and a copy of the record.
struct EditedAccount {
  // -1 means that nobody is picked; the record then holds nothing to show or store.
  std::int32_t user = -1;
  std::uint8_t record[HostUserRecord::size] = {};
  // A view onto record, not a copy of it: what is set through the view lands in the bytes that
  // sysopMenu writes back.
  AccountFields fields() { return AccountFields(record); }
};

void drawSysopScreen(const String &name) {
  drawScreenTop();
  // The literals are split after a colour code wherever the next character is a hex digit, because
  // a \x escape takes in as many hex digits as follow: "\x010" would be one character. The same
  // holds for "Days", "Clear" and "edraw" below.
  HostPrintf("  \x07[\x01"
             "0\x07] \x06Total Time Deposited \x07...:        \x05\xb3 \x07[\x01"
             "5\x07] \x06Total KByte Deposited \x07...:       \n");
  HostPrintf("  \x07[\x01"
             "1\x07] \x06Today Time Deposited \x07...:        \x05\xb3 \x07[\x01"
             "6\x07] \x06Today KByte Deposited \x07...:       \n");
  HostPrintf("  \x07[\x01"
             "2\x07] \x06Today Time Withdrawn \x07...:        \x05\xb3 \x07[\x01"
             "7\x07] \x06Today KByte Withdrawn \x07...:       \n");
  drawColumnsRule();
  HostPrintf("  \x07[\x01"
             "3\x07] \x06Time borrowed \x07..........:        \x05\xb3 \x07[\x01"
             "8\x07] \x06KByte borrowed \x07..........:       \n");
  HostPrintf("  \x07[\x01"
             "4\x07] \x06"
             "Days until payback date \x07:        \x05\xb3 \x07[\x01"
             "9\x07] \x06"
             "Days until payback date \x07.:       \n");
  drawMenuTopRule();
  HostPrintf(" \x05 \xb3 \x01L\x06ist user accounts     \x05\xb3 \x01P\x06ick another user      "
             "\x05\xb3 \x01R\x06"
             "edraw the screen      \x05\xb3\n");
  HostPrintf(" \x05 \xb3 \x01W\x06rite a message        \x05\xb3 \x01"
             "C\x06lear accounts         \x05\xb3 \x01Q\x06uit Sysop menu        \x05\xb3\n");
  String line('\xc4', 24);
  HostPrintf(" \x05 \xc0%s\xc1%s\xc1%s\xd9\n", line.text(), line.text(), line.text());
  drawOwnerLine("Account from ", name);
}

// The columns and rows are those of the blanks that drawSysopScreen leaves: 33 for time, 74 for
// kbytes, with row 9 taken by the rule. A line moved there has to move here too.
void showSysopValues(BankSession &session, EditedAccount &edited) {
  AccountFields account = edited.fields();
  Date today = session.today();
  printAccountValue(33, 6, account.timeBalance());
  printAccountValue(33, 7, account.timeDepositedToday());
  printAccountValue(33, 8, account.timeWithdrawnToday());
  printAccountValue(74, 6, account.kbyteBalance());
  printAccountValue(74, 7, account.kbytesDepositedToday());
  printAccountValue(74, 8, account.kbytesWithdrawnToday());
  printAccountValue(33, 10, account.timeBorrowed());
  printAccountValue(74, 10, account.kbytesBorrowed());
  printPaybackDays(33, 11, account.timeBorrowed(),
                   daysUntilPayback(account.timeBorrowed(), account.timePaybackDate(), today));
  printPaybackDays(74, 11, account.kbytesBorrowed(),
                   daysUntilPayback(account.kbytesBorrowed(), account.kbytePaybackDate(), today));
}

// One editor of the table: a counter (with the payback date that follows a debt) or the days
// until a payback date.
struct Editor {
  const char *prompt;
  // Not read in a days row, where runEditor returns before it reaches the counters.
  AccountCounter counter;
  bool isDays;      // edits a payback date instead of a counter
  bool isTimeLoan;  // which payback date goes with the field
  bool setsPayback; // a debt counter: its payback date follows it
};

// Indexed by the digit key itself, so the order must follow the numbers on the screen: 0 to 4 are
// the time column, 5 to 9 the kbyte column.
constexpr Editor editors[10] = {
    {"\x07     Total Time Deposited (between 0 and %lu)? ", AccountCounter::timeBalance, false,
     true, false},
    {"\x07     Today Time Deposited (between 0 and %lu)? ", AccountCounter::timeDepositedToday,
     false, true, false},
    {"\x07     Today Time Withdrawn (between 0 and %lu)? ", AccountCounter::timeWithdrawnToday,
     false, true, false},
    {"\x07     Time borrowed (between 0 and %lu)? ", AccountCounter::timeBorrowed, false, true,
     true},
    {"\x07     Days until payback date (between 0 and %u)? ", AccountCounter::timeBorrowed, true,
     true, false},
    {"\x07     Total Kbyte Deposited (between 0 and %lu)? ", AccountCounter::kbyteBalance, false,
     false, false},
    {"\x07     Today Kbyte Deposited (between 0 and %lu)? ", AccountCounter::kbytesDepositedToday,
     false, false, false},
    {"\x07     Today Kbyte Withdrawn (between 0 and %lu)? ", AccountCounter::kbytesWithdrawnToday,
     false, false, false},
    {"\x07     Kbyte Borrowed (between 0 and %lu)? ", AccountCounter::kbytesBorrowed, false, false,
     true},
    {"\x07     Days until payback date (between 0 and %u)? ", AccountCounter::kbytesBorrowed, true,
     false, false},
};

// The sysop's answer; false for an empty one.
bool readNumber(int digits, std::int32_t &value) {
  char answer[8] = {};
  HostInput(answer, static_cast<std::int16_t>(digits), 3);
  // Enter alone leaves the account as it is, while a typed 0 is a real answer that empties a
  // counter.
  if (answer[0] == 0)
    return false;
  value = static_cast<std::int32_t>(std::strtol(answer, nullptr, 10));
  return true;
}

void setPaybackDate(AccountFields &account, bool timeLoan, const Date &date) {
  if (timeLoan)
    account.setTimePaybackDate(date);
  else
    account.setKbytePaybackDate(date);
}

// True only when the copy was changed. An empty or refused answer returns false, and the loop then
// neither repaints the values nor writes the record.
bool runEditor(BankSession &session, EditedAccount &edited, const Editor &editor) {
  HostGotoXY(1, selectRow);
  AccountFields account = edited.fields();
  std::int32_t value = 0;
  if (editor.isDays) {
    HostPrintf(editor.prompt, static_cast<unsigned>(daysMaximum));
    if (!readNumber(daysDigits, value))
      return false;
    if (value > daysMaximum) {
      showBankError(IllegalValue);
      return false;
    }
    // The answer is relative but a date is stored: 30 puts the payback date thirty days after the
    // session's today.
    setPaybackDate(account, editor.isTimeLoan, daysAhead(session.today(), value));
    return true;
  }
  HostPrintf(editor.prompt, counterMaximum);
  if (!readNumber(counterDigits, value))
    return false;
  if (value < 0 || value > counterMaximum) {
    if (value != 0)
      showBankError(IllegalValue);
    return false;
  }
  account.setCounter(editor.counter, static_cast<std::uint16_t>(value));
  // A debt entered here falls due today, and a debt of 0 loses its date. The days are therefore
  // set after the debt: changing the debt later puts the date back to today.
  if (editor.setsPayback)
    setPaybackDate(account, editor.isTimeLoan, value == 0 ? Date() : session.today());
  return true;
}

bool clearAccount(EditedAccount &edited) {
  HostGotoXY(1, selectRow);
  HostPrintf("\x07     Clear the account of the current user?");
  if (HostAskYesNo(0) != 1)
    return false;
  // The payback dates are emptied along with the debts they belong to. The last-used date is left
  // alone.
  AccountFields account = edited.fields();
  account.clearCounters();
  account.setTimePaybackDate(Date());
  account.setKbytePaybackDate(Date());
  return true;
}

String editedName(EditedAccount &edited) {
  return HostUserRecord(edited.record).name();
}

} // namespace

bool sysopMenu(BankSession &session) {
  if (!session.callerIsSysop())
    return false;
  EditedAccount edited;
  bool frameDue = true;
  bool valuesDue = true;
  bool running = true;
  while (running) {
    // Reached at the start and again after P. Giving up the selection, or picking a record that
    // cannot be read, leaves the user at -1 and so ends the whole menu.
    if (edited.user == -1) {
      edited.user = selectUser(session);
      if (edited.user != -1) {
        if (!session.readUserRecord(edited.user, edited.record))
          edited.user = -1; // the host cannot read it: nothing to edit
        frameDue = true;
      }
    }
    if (edited.user == -1)
      break;
    if (frameDue) {
      drawSysopScreen(editedName(edited));
      valuesDue = true;
      frameDue = false;
    }
    // The flag is dropped once the values are painted, so if it is set at the end of the pass, an
    // edit in this same pass set it.
    if (valuesDue) {
      showSysopValues(session, edited);
      valuesDue = false;
    }
    clearBankRows(22, 24);
    HostGotoXY(1, selectRow);
    HostClearEol();
    HostGotoXY(1, selectRow);
    HostPrintf("\x07Select : ");
    int key = HostWaitKey("0123456789LWPRQC\x1b");
    if ((key >= '0' && key <= '9') || key == 'C') {
      // The user may be on line on another node: the change goes onto the record as it is now,
      // so nothing that node stored since the record was shown is written back over.
      session.readUserRecord(edited.user, edited.record);
    }
    if (key >= '0' && key <= '9') {
      valuesDue = runEditor(session, edited, editors[key - '0']);
    } else {
      switch (key) {
      case 'C':
        valuesDue = clearAccount(edited);
        break;
      case 'L':
        listAccounts(session);
        frameDue = true;
        break;
      case 'W':
        writeMessage(session.callerName().text(), editedName(edited).text(), messageAskPrivate,
                     nullptr, session.rules.messageBoard);
        frameDue = true;
        break;
      case 'P':
        // The next pass opens the user selection. valuesDue is false here, so nothing is written
        // under the number -1.
        edited.user = -1;
        break;
      case 'R':
        frameDue = true;
        break;
      case 'Q':
      case 0x1b:
        running = false;
        break;
      }
    }
    // Stored in the pass that made the change, because the next edit reads the record afresh and
    // would wipe out a change kept only in the copy.
    if (valuesDue)
      session.writeUserRecord(edited.user, edited.record);
  }
  return true;
}
