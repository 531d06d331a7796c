#pragma once

#include <vector>

#include "common/BankbookRecord.h"
#include "common/Date.h"

// The time bank's history on the demo BBS: some six weeks of bank sessions of
// the demo callers, oldest first as the bank appends them, whose transactions
// add up to the accounts `tvxhost init` gives them (balances, Mikko Laine's
// time loan, the day each of them last used the bank). So the bankbook
// viewer, the account list and HoraUtil's RPT and MNT have something to show
// on a fresh demo BBS.
class DemoBankbook {
public:
  static std::vector<BankbookRecord> make(const Date &today);
};
