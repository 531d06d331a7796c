#pragma once
// Loans of minutes and kbytes: borrowing into the account with the interest added to the debt at
// once and a payback date set, repaying from the balance, and the loan checks of CHECK mode that
// remind the caller of a debt due soon and take an overdue debt back by force.
#include "bank/horavex/BankSession.h"

// Menu operations; true when the account changed.
bool borrowTime(BankSession &session);
bool borrowKbytes(BankSession &session);
bool repayTime(BankSession &session);
bool repayKbytes(BankSession &session);

// The loan checks; true when they printed anything. An overdue debt is taken first from two
// thirds of what is left today, then from the balance; what remains stays owed and the payback
// date stays in the past, so the next check takes again.
bool checkTimeLoan(BankSession &session);
bool checkKbyteLoan(BankSession &session);
