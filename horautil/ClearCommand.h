#pragma once

#include "horautil/UtilityContext.h"

// CLR: clears the account of every user in UsersTx.Bbs, named or not: the
// eight counters become 0 and the three dates today. The file is rewritten
// through the work file. True when the new file is in place.
bool clearAccounts(UtilityContext &context);
