#pragma once
// The three ways the time bank runs: CHECK (loan report and forced repayment, no menu),
// DEPOSIT (offer to deposit what may still be deposited today, no menu) and the interactive
// bank with its account screen and one-key menu.
#include "bank/horavex/BankSession.h"

void runCheckMode(BankSession &session);
void runDepositMode(BankSession &session);
void runInteractiveBank(BankSession &session);

// The whole run: daily reset, home directory, then the mode the words ask for (one word CHECK
// or DEPOSIT, ignoring case; any other single word does nothing; no word or several words run
// the interactive bank). words[0] is the module's own path.
int horavexMain(int count, char **words);
