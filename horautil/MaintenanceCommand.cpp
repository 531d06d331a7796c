/*
 * Drops old records from the bankbook by rewriting it with only those dated on or after a cut-off
 * day. The number of days is checked first, then turned into the cut-off, which the callback
 * compares with the date in each record. The kept and killed counts are reported only when the new
 * file is finished.
 */
#include "horautil/MaintenanceCommand.h"

#include "common/BankbookRecord.h"
#include "horautil/RecordRewrite.h"

namespace {

constexpr const char *longDateFormat = "WWWW, DD MMMM CCYY";

} // namespace

Date cutOffDate(const Date &today, int days) {
  const DayNumber firstDay = Date(1, 1, 0).dayNumber();
  // Today counts as one of the days: on 10 March with 5 days, 4 are subtracted and the records
  // from 6 March on stay.
  DayNumber day = today.dayNumber() - (days - 1);
  if (day < firstDay) {
    day = firstDay;
  }
  Date date;
  date.setDayNumber(day);
  return date;
}

bool removeOldRecords(UtilityContext &context, int optionCount, char **options) {
  Console &console = context.console;
  console.showTitle("Maintenance");
  if (optionCount != 1) {
    console.error("Error: No <maxDays> parameters specified!\n\a");
    return false;
  }
  std::int16_t maxDays = optionNumber(options[0]);
  // Zero must be refused too: it would put the cut-off on tomorrow and remove today's records.
  if (maxDays <= 0) {
    console.error("Error: Illegal value for <maxDays> specified!\n\a");
    return false;
  }

  const Date cutOff = cutOffDate(context.today, maxDays);
  console.print("\xfe Killing bankbook records older than ");
  console.print(cutOff.format(longDateFormat));
  console.print("...\n");

  RecordRewrite rewrite(context.bankbookFileName(), BankbookRecord::size);
  if (!rewrite.open()) {
    rewrite.reportOpenFailure(console);
    return false;
  }
  console.print("\xfe ");
  console.print(static_cast<long>(rewrite.recordCount()));
  console.print(" bankbook records to process... ");

  long kept = 0;
  long killed = 0;
  bool ok = rewrite.copy([&](std::uint8_t *bytes, std::int32_t index) {
    bool keep = Date::load(BankbookLayout::date.in(bytes)) >= cutOff;
    ++(keep ? kept : killed);
    context.recordDone(index);
    // False leaves the record out of the new file.
    return keep;
  });
  console.print("\xfb\n");
  if (!rewrite.finish(ok)) {
    console.error("Error: I/O error while processing the bankbook records!\n\a");
    return false;
  }
  console.print("\xfe ");
  console.print(kept);
  console.print(kept > 0 ? " records" : " record");
  console.print(" keeped and ");
  console.print(killed);
  console.print(killed > 0 ? " records" : " record");
  console.print(" killed...\n");
  return true;
}
