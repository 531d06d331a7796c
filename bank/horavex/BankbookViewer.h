#pragma once
// The bankbook viewer (menu key K): the records of Horavex.Bin of the last days the caller asks
// for, each session start as a heading and every transaction indented under it.
#include "bank/horavex/BankSession.h"

void showBankbook(BankSession &session);
