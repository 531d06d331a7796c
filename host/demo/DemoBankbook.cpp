/*
 * Turns a fixed table of bank transactions into bankbook records dated relative to a given day.
 * Because the table counts days back, the demo history looks equally recent whenever the BBS is
 * made. Records come out in table order, so the table itself must run from oldest to newest.
 */
#include "host/demo/DemoBankbook.h"

#include "common/Time.h"

namespace {

// One record: how many days before today, the time of day, whose, what.
struct Entry {
  // Counted back from the day given to make(); a larger number is an older entry, so the column
  // may only fall or stay level down the table.
  int daysAgo;
  int hour;
  int minute;
  const char *name;
  std::uint16_t type;
  std::uint16_t amount;
  // The other party of a transfer, null for the other entries.
  const char *otherName;
};

// The spelling must match the demo callers' names in DemoBbs.cpp, since records carry the name and
// no user number.
constexpr const char *anna = "Anna Koivu";
constexpr const char *mikko = "Mikko Laine";
constexpr const char *juha = "Juha Niemi";

// Anna: 30 + 20 from Juha + 15 - 20 = 45 minutes, 300 kbytes, last 3 days ago.
// Mikko: 20 + 32 lent - 42 = 10 minutes, 800 + 400 = 1200 kbytes, a debt of 33
// (32 at his level's 5 %), payback 31 days after the loan 11 days ago.
// Juha: 120 + 90 - 20 to Anna + 50 = 240 minutes, 5000 kbytes, last yesterday.
constexpr Entry history[] = {
    {38, 19, 5, juha, bankbookSessionStart, 0, nullptr},
    {38, 19, 5, juha, bankbookDepositTime, 120, nullptr},
    {38, 19, 6, juha, bankbookDepositKbytes, 2000, nullptr},
    {33, 20, 40, mikko, bankbookSessionStart, 0, nullptr},
    {33, 20, 41, mikko, bankbookDepositTime, 20, nullptr},
    {33, 20, 41, mikko, bankbookDepositKbytes, 800, nullptr},
    {24, 18, 12, anna, bankbookSessionStart, 0, nullptr},
    {24, 18, 13, anna, bankbookDepositTime, 30, nullptr},
    {20, 21, 30, juha, bankbookSessionStart, 0, nullptr},
    {20, 21, 31, juha, bankbookDepositTime, 90, nullptr},
    {20, 21, 33, juha, bankbookTransferTime, 20, anna},
    {17, 17, 45, anna, bankbookSessionStart, 0, nullptr},
    {17, 17, 46, anna, bankbookDepositTime, 15, nullptr},
    {17, 17, 48, anna, bankbookWithdrawTime, 20, nullptr},
    {11, 19, 20, mikko, bankbookSessionStart, 0, nullptr},
    {11, 19, 21, mikko, bankbookLendTime, 32, nullptr},
    {11, 19, 22, mikko, bankbookWithdrawTime, 42, nullptr},
    {11, 19, 24, mikko, bankbookDepositKbytes, 400, nullptr},
    {10, 22, 10, juha, bankbookSessionStart, 0, nullptr},
    {10, 22, 11, juha, bankbookDepositTime, 50, nullptr},
    {10, 22, 11, juha, bankbookDepositKbytes, 2000, nullptr},
    {3, 16, 30, anna, bankbookSessionStart, 0, nullptr},
    {3, 16, 31, anna, bankbookDepositKbytes, 300, nullptr},
    {1, 20, 5, juha, bankbookSessionStart, 0, nullptr},
    {1, 20, 6, juha, bankbookDepositKbytes, 1000, nullptr},
};

} // namespace

std::vector<BankbookRecord> DemoBankbook::make(const Date &today) {
  std::vector<BankbookRecord> records;
  // Runs on through the whole table instead of starting again for each entry.
  int second = 0;
  for (const Entry &entry : history) {
    BankbookRecord record;
    record.setUserName(entry.name);
    // A null name must not reach the setter; the field then keeps what a new record has.
    if (entry.otherName != nullptr)
      record.setOtherName(entry.otherName);
    record.setDate(Date(today.dayNumber() - entry.daysAgo));
    Time time;
    time.set(entry.hour, entry.minute, second);
    // Gives 0, 17, 34, 51, 8, 25 and so on. Entries of one session in the same minute still rise:
    // Mikko's two at 20:41 get seconds 8 and 25, Juha's two at 22:11 get 23 and 40. After adding
    // or removing a row, check such pairs again, because every later second shifts.
    second = (second + 17) % 60;
    record.setTime(time);
    record.setAmount(entry.amount);
    record.setType(entry.type);
    records.push_back(record);
  }
  return records;
}
