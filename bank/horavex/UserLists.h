#pragma once
// The bank's lists of the host's users, read straight from the user extension file UsersTx.Bbs
// (record i is user record number i) with each shown user's full record through the host: the
// account list (menu key L, also in the sysop menu) and the user selection that transfers and
// the sysop menu pick another caller with. Both ask for a search text first, matched against
// the names with the host's fuzzy match.
#include <cstdint>

#include "bank/horavex/BankSession.h"

// The account list: every user with a balance whose name matches the search text (every one
// for an empty text), a page at a time; the caller's own line ends with <*>.
void listAccounts(BankSession &session);

// Rebuilds session.searchResult with the record numbers of the users whose names match text
// (every record, used or not, for an empty text). The number found; 0 when UsersTx.Bbs cannot
// be opened.
int searchUsers(BankSession &session, const char *text);

// Asks for a search text and offers the matches 15 a page, letters A to O, "<" and ">" to page,
// Q or ESC to give up. The chosen user's record number, or -1 (given up, nothing found).
std::int32_t selectUser(BankSession &session);

// Room for a search text.
constexpr int searchTextLength = 36;
// The fuzzy match's percentage for names.
constexpr int nameMatchPercentage = 75;
