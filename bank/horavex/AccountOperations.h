#pragma once
// The menu operations that move minutes and kbytes between the live session and the account:
// deposit, withdraw and buy, each for time and for kbytes. Each returns true when the account
// changed; a refusal is one error message and changes nothing.
#include "bank/horavex/BankSession.h"

bool depositTime(BankSession &session);
bool depositKbytes(BankSession &session);
bool withdrawTime(BankSession &session);
bool withdrawKbytes(BankSession &session);
// Buys minutes with account kbytes at the level's CostPerMinute.
bool buyTime(BankSession &session);
// Buys kbytes with account minutes at the level's CostPerKByte.
bool buyKbytes(BankSession &session);
