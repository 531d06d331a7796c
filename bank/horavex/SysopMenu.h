#pragma once
// The sysop menu (menu key S): the sysop picks a caller and edits that account by hand (every
// counter, both debts and payback dates, or clears it), lists the accounts or writes the caller
// a message. Each change is written to the user's record at once (through the host for another
// user, into the current-user record for the sysop's own) and leaves no bankbook record.
#include "bank/horavex/BankSession.h"

// False, with nothing shown, for a caller who is not the sysop; true after the sysop leaves.
bool sysopMenu(BankSession &session);
