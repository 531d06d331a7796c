#pragma once
// The external support file: other programs of the BBS pay minutes into callers' accounts or
// charge them by appending "name:amount" lines to the file the General key ExternalSupport
// names. Each start of the interactive bank applies the whole file to the accounts of the users
// it names, shows what it did and deletes it. A charge above a user's balance turns the rest
// into a time loan with that user's interest. Only minutes are handled.
//
// The file is held open denying other openers while it is applied, so a second node starting
// the bank at the same moment waits and then finds it gone; it is deleted before that handle is
// let go. When the host's user index cannot be opened no order is applied and the file stays
// for the next start of the bank; the caller is told so and the host log gets the reason.
#include "bank/horavex/BankSession.h"

// Loads other users' rules on the way: the caller's rules must be loaded again afterwards.
void runExternalSupport(BankSession &session);
