#pragma once

#include "horautil/UtilityContext.h"

// CVT ratspath: takes over the accounts of the RATS time bank. Every RATS
// account with a balance gives its balances and its date to the users of
// the same name in UsersTx.Bbs (their other counters become 0); the first
// RATS account of a name wins. Users without a RATS account keep their
// fields. options are the words after CVT. True when the new user file is in
// place.
bool convertRatsAccounts(UtilityContext &context, int optionCount, char **options);
