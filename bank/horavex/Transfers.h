#pragma once
// Transfers of minutes or kbytes from the caller's account to another caller's (menu operation
// 2). The amount comes first, then the receiver from the user selection; the receiver learns of
// it through a message in the bank's message area, one the giver writes or an automatic one.
// Only the two balances change: neither caller's live time or kbytes, nor any today counter.
//
// The receiver's record is read and written back through the host, which owns it and merges
// the change with whatever the receiver's own node saves meanwhile; the bank takes no lock.
#include "bank/horavex/BankSession.h"

// True when the accounts changed.
bool transferTime(BankSession &session);
bool transferKbytes(BankSession &session);
