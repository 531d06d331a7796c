#pragma once
// The bank's screens on the 80 x 25 terminal: the account screen with its menu box, the values
// in it, the operation title in the menu's middle cell, error messages, the intro screen and
// the version banner of the command-line modes. Positions are (column, row) from 1.
#include <cstdint>

#include "bank/horavex/BankSession.h"
#include "common/String.h"

// The menu's middle cell on row 20: prompts, questions and titles.
constexpr int menuCellColumn = 29;
constexpr int menuCellRow = 20;
constexpr int menuCellWidth = 24;
// Where the amount prompts go.
constexpr int promptColumn = 5;
constexpr int promptRow = 22;

// The message of an error code as one centred line on row 23 and the pause prompt on row 24.
// Codes without a message show nothing.
void showBankError(int code);
// The title centred in the menu's middle cell.
void showOperationTitle(const char *title);
// Rows first to last cleared (cursor to column 1, clear to the end of the line).
void clearBankRows(int first, int last);
// An amount of at most 4 digits from the caller: signed 16-bit, 0 for an empty answer.
std::int16_t readAmount();

// The frame of the account screen (everything but the values).
void drawAccountScreen(const BankSession &session);

// Pieces of the frame that the sysop screen shares: rows 1 to 5 (clear screen, rule, title,
// rule, empty row, the rule that opens the two columns), the rule between the column blocks,
// the rule that opens the menu box, and the owner line on row 4 ("Account for ...").
void drawScreenTop();
void drawColumnsRule();
void drawMenuTopRule();
void drawOwnerLine(const char *prefix, const String &name);
// A value of the account screen at its place ("\x03%5u"), and the days until a payback date
// ("%c%5d", colour code 0x13 when a debt is due within 3 days, else 3).
void printAccountValue(int column, int row, unsigned value);
void printPaybackDays(int column, int row, std::uint16_t borrowed, std::int16_t days);
// The values of the account screen.
void showAccountValues(const BankSession &session);
// The intro screen: two boxes, the name and version, the title and the build date and time.
void showIntroScreen();
// The version banner of the command-line modes and the external support screen, ending with its
// rule (no line end).
void printBankBanner();

// The date and time the module was built ("Dec 20 2026", "20:01:02").
const char *bankBuildDate();
const char *bankBuildTime();
