/*
 * Scans the user extension file for names that match a search text, either to print accounts or to
 * let the caller pick a user. The file serves as a quick filter; the figures shown come from the
 * full record, fetched through the session by the same record number. searchUsers leaves its
 * matches in session.searchResult, which showPage and selectUser then read by position, so a new
 * search replaces the list they page through.
 */
#include "bank/horavex/UserLists.h"

#include <cstring>

#include "bank/AccountFields.h"
#include "bank/DateOrder.h"
#include "common/HostUserRecord.h"
#include "common/UserFile.h"
#include "frame/HostServices.h"
#include "frame/screen/Screen.h"

namespace {

constexpr std::uint16_t userFileBufferSize = 4096;
// Tied to the letters A to O that selectUser waits for: a longer page would need more keys, and Q
// is already taken for quitting.
constexpr int pageSize = 15;

// ruleLength is the title's own length, so that the line beneath it fits: 13 for "List Accounts".
String readSearchText(const char *title, int ruleLength) {
  HostPrintf("\x0c\n%c%s\n%c", 3, title, 7);
  HostPrintf("%s\n\n", String('\xc4', ruleLength).text());
  HostPrintf("%cEnter text to search for in userlist%c: ", 6, 7);
  char text[searchTextLength + 1] = {};
  HostInput(text, searchTextLength, 0);
  return String(text);
}

bool nameMatches(const String &name, const String &text) {
  return HostFuzzyMatch(name.text(), text.text(), nameMatchPercentage) > 0;
}

// Opened for reading and without denying others, so the file can stay in use elsewhere during the
// scan.
bool openUserFile(UserFile &file) {
  return file.open(DataFile::modeRead | DataFile::modeDenyNone, userFileBufferSize);
}

String nameOf(const std::uint8_t *record) {
  return HostUserRecord(const_cast<std::uint8_t *>(record)).name();
}

// The four counters of a list line: balances and today's withdrawals, time and kbytes.
void printCounters(const AccountView &account) {
  HostPrintf("%c%5u  %c%5u  %c%5u  %c%5u  ", 2, account.timeBalance(), 6, account.kbyteBalance(), 2,
             account.timeWithdrawnToday(), 6, account.kbytesWithdrawnToday());
}

} // namespace

void listAccounts(BankSession &session) {
  String text = readSearchText("List Accounts", 13);
  // Starts the line count afresh; HostMoreCheck follows each printed line so that the header
  // counts towards the first page too.
  HostResetLines();
  HostPrintf("\x0c\n");
  HostMoreCheck();
  HostPrintf("%c                                         Balance      Withdrawn   LastUsed\n", 3);
  HostMoreCheck();
  HostPrintf("%cUser name                              Time  Kbyte   Time  Kbyte  %s\n", 3,
             session.callerDateTemplate());
  HostMoreCheck();
  HostPrintf("%c%s\n", 7, String('\xc4', 74).text());
  HostMoreCheck();

  UserFile file(session.userFileDirectory().text());
  if (openUserFile(file)) {
    HostStopKeysOn();
    std::uint16_t count = file.recordCount();
    std::uint8_t record[HostUserRecord::size];
    for (std::uint16_t i = 0; i < count; ++i) {
      if (!file.read(i))
        continue;
      if (!text.isEmpty() && !nameMatches(file.userName(), text))
        continue;
      // The file's records keep the account at other offsets than the full record, hence the
      // explicit layout here and the default one below.
      AccountView extension(file.bytes(), AccountLayout::extensionRecord);
      // Filtering on the file's balances spares a host read for each user without any. A user who
      // only owes is left out as well.
      if (extension.timeBalance() == 0 && extension.kbyteBalance() == 0)
        continue;
      if (!session.readUserRecord(i, record))
        continue;
      AccountView account(record);
      HostPrintf("%c%-36.36s  ", 5, nameOf(record).text());
      printCounters(account);
      if (isPlausibleDate(extension.lastUsedDate()))
        HostPrintf("%c%s", 7, session.dateInCallerOrder(account.lastUsedDate()).text());
      else
        HostPrintf("%s", String(' ', 10).text());
      HostPrintf("%c%s\n", 1, i == session.callerNumber() ? "<*>" : "");
      if (HostMoreCheck() == 0 || HostStopCheck() != 0)
        break;
    }
    HostStopKeysOff();
  }
  HostPrintf("\n\n");
  pressEnter(24);
  file.close();
}

int searchUsers(BankSession &session, const char *text) {
  ItemList &found = session.searchResult;
  // Emptied before the file is opened, so a failed open leaves no matches of an earlier search
  // behind.
  while (found.count() > 0) {
    found.first();
    found.remove();
  }
  UserFile file(session.userFileDirectory().text());
  if (!openUserFile(file))
    return 0;
  HostPrintf("\n%cSearching...  ", 3);
  String pattern(text);
  std::uint16_t count = file.recordCount();
  for (std::uint16_t i = 0; i < count; ++i) {
    spin();
    if (!file.read(i))
      continue;
    if (pattern.isEmpty() || nameMatches(file.userName(), pattern)) {
      UserNumberItem *item = new UserNumberItem(i);
      if (!found.append(item)) {
        // The list did not take the item, so it is freed here. The matches gathered so far are
        // still offered.
        delete item; // the list is full
        break;
      }
    }
  }
  HostPrintf("\b");
  file.close();
  return found.count();
}

namespace {

// Turns a position in the search result into a record number, or -1 where the list has no entry.
std::int32_t entryAt(ItemList &list, int index) {
  const UserNumberItem *item = static_cast<const UserNumberItem *>(list.get(index));
  return item != nullptr ? item->number : -1;
}

void showPage(BankSession &session, int first, int shown) {
  HostPrintf("\x0c\n");
  HostPrintf("    %c                                       Balance      Withdrawn   LastUsed\n", 3);
  HostPrintf("    %cUser name                            Time  Kbyte   Time  Kbyte  %s\n", 3,
             session.callerDateTemplate());
  HostPrintf("    %c%s\n", 7, String('\xc4', 72).text());
  std::uint8_t record[HostUserRecord::size];
  for (int k = 0; k < shown; ++k) {
    std::int32_t number = entryAt(session.searchResult, first + k);
    // A record the host cannot read is offered with an empty line.
    if (!session.readUserRecord(number, record))
      std::memset(record, 0, sizeof record);
    AccountView account(record);
    bool owes = account.timeBorrowed() != 0 || account.kbytesBorrowed() != 0;
    HostPrintf("%c<%c%c%c>%s%c%-34.34s  ", 7, 2, 'A' + k, 7, owes ? "\x11\xfe" : " ", 5,
               nameOf(record).text());
    printCounters(account);
    if (isPlausibleDate(account.lastUsedDate()))
      HostPrintf("%c%s", 7, session.dateInCallerOrder(account.lastUsedDate()).text());
    HostPrintf("\n");
  }
  HostPrintf("\n\n%c Select %c<[%cA%c..%c%c%c], [%c<%c] %cprev%c, [%c>%c] %cnext%c, [%cQ%c] "
             "%cQuit%c> %c? ",
             6, 7, 2, 7, 2, 'A' + shown - 1, 7, 2, 7, 3, 7, 2, 7, 3, 7, 2, 7, 3, 7, 6);
}

} // namespace

std::int32_t selectUser(BankSession &session) {
  String text = readSearchText("Select User", 11);
  int n = searchUsers(session, text.text());
  if (n == 0)
    return -1;
  int first = 0;
  for (;;) {
    // The last page may be short: with 32 matches and first at 30, two lines are shown.
    int shown = n - first < pageSize ? n - first : pageSize;
    showPage(session, first, shown);
    int key = HostWaitKey("ABCDEFGHIJKLMNOQ<>\x1b");
    // Only letters on the present page count; with two lines shown, C falls through and the page
    // is drawn again.
    if (key >= 'A' && key < 'A' + shown)
      return entryAt(session.searchResult, first + (key - 'A'));
    // first moves in whole pages and never past the last match. With 30 matches it goes from 0 to
    // 15 and stays there, since 30 - 15 is not more than a page.
    if (key == '<' && first >= pageSize)
      first -= pageSize;
    else if (key == '>' && n - first > pageSize)
      first += pageSize;
    else if (key == 'Q' || key == 0x1b)
      return -1;
  }
}
