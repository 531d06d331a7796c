#pragma once
// The bank's error codes and their messages, shown by the plug-in as one centred line with a
// pause. Every refusal of an operation is one of these; the account is then unchanged.

enum BankError : int {
  bankOk = 0,
  AccountFull = -1,
  AccountEmpty = -2,
  DepositLimitToday = -3,
  WithdrawLimitToday = -4,
  IllegalValue = -5,
  NoPrice = -6, // buying while the level's price is 0
  LoanRefused = -8,
  NothingToRepay = -9,
  NotEnoughTime = -10,
  NotEnoughKbytes = -11,
  OwnAccount = -12,
  UpcomingEvent = -13,
  NoTimeTransfer = -14,
  NoKbyteTransfer = -15,
  NoTransfer = -16,
  CounterFull = -18,  // the caller's balance or debt would pass the most a counter holds
  ReceiverFull = -19, // the receiver's balance would pass the most a counter holds
};

// The message of a code, or null for a code outside the table (which shows nothing).
const char *bankErrorMessage(int code);
