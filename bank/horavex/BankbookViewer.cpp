/*
 * Lists the bankbook from a starting day the caller picks, in file order. The first record sets
 * the maximum offered, and the loop then passes over records before the starting day and groups
 * the rest under the last session start seen. A failed read, a stop at the More prompt or a stop
 * key ends the loop early, and the closing steps still run.
 */
#include "bank/horavex/BankbookViewer.h"

#include <strings.h>

#include "bank/Bankbook.h"
#include "bank/BankbookText.h"
#include "bank/horavex/BankScreen.h"
#include "frame/HostServices.h"
#include "frame/screen/Screen.h"

namespace {

// The earliest date a listing can start at: the first a stored date holds.
const Date firstStorableDate(1, 1, 0);

// The first day of a listing of days days up to today.
Date listingStart(const Date &today, int days) {
  // Today counts as a day: 1 gives today itself, and 10 on 10 March gives 1 March.
  DayNumber start = today.dayNumber() - (days - 1);
  if (start < firstStorableDate.dayNumber())
    return firstStorableDate;
  return Date(start);
}

// A line and the More check after it; false when the caller stopped at the More prompt.
bool printLine(const String &line) {
  HostPrintf("%s", line.text());
  return HostMoreCheck() != 0;
}

} // namespace

void showBankbook(BankSession &session) {
  Bankbook bankbook(session.home().text());
  if (!bankbook.open(Bankbook::readMode))
    return;
  Date today;
  today.setToday();
  int maxDays = 1;
  if (bankbook.read(0))
    maxDays = Date::daysBetween(today, bankbook.record.date()) + 1;

  HostResetLines();
  HostPrintf("\x0c\n%cList Bankbook records\n%c", 3, 7);
  HostPrintf("%s\n\n", String('\xc4', 21).text());
  HostPrintf("%cView how many days of the bankbooks (0 = quit, maximum = %u)?: ", 6,
             static_cast<unsigned>(maxDays));
  int days = readAmount();
  // An empty answer reads as 0 and quits too.
  if (days <= 0) {
    bankbook.close();
    return;
  }
  HostMoreCheck();
  HostMoreCheck();
  HostStopKeysOn();

  String separator("   \x01");
  separator += String('\xc4', 74);
  separator += "\n";
  String heading;
  String previousName;
  Date from = listingStart(today, days);
  std::int32_t count = bankbook.count();
  bool going = true;
  for (std::int32_t i = 0; i < count && going; ++i) {
    if (!bankbook.read(i))
      break;
    const BankbookRecord &record = bankbook.record;
    if (record.date() >= from) {
      String line("   ");
      line += bankbookLine(record, &viewerBankbookColours);
      line += "\n";
      if (record.type() == bankbookSessionStart) {
        // Kept so that it can be printed again when the user changes between transactions.
        heading = line;
        going = printLine(separator) && printLine(heading);
      } else {
        if (strcasecmp(record.userName().text(), previousName.text()) != 0)
          going = printLine(separator) && printLine(heading);
        going = going && printLine(line);
      }
    }
    // Also set for records before the starting day, so the first line listed is compared with its
    // real predecessor.
    previousName = record.userName();
    if (HostStopCheck() != 0)
      break;
  }
  HostStopKeysOff();
  HostPrintf("\n\n");
  pressEnter(24);
  bankbook.close();
}
