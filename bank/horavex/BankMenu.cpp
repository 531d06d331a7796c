/*
 * Runs the interactive bank: checks for graphics, loads the rules, applies external support
 * orders, opens the session in the bankbook and then serves one key at a time. Operation keys go
 * through runOperation, which asks for time or kbytes and calls the matching function from a
 * table; the other keys open full screens or leave. The redraw flag carries the need for a fresh
 * account screen from one pass of the loop to the next, while a successful operation repaints just
 * the numbers.
 */
#include "bank/BankError.h"
#include "bank/horavex/AccountOperations.h"
#include "bank/horavex/BankModes.h"
#include "bank/horavex/BankScreen.h"
#include "bank/horavex/BankbookViewer.h"
#include "bank/horavex/ExternalSupport.h"
#include "bank/horavex/LoanOperations.h"
#include "bank/horavex/SysopMenu.h"
#include "bank/horavex/Transfers.h"
#include "bank/horavex/UserLists.h"
#include "common/BankbookRecord.h"
#include "frame/HostServices.h"
#include "frame/screen/Screen.h"

namespace {

// The values index operations[] and also place the marker on the menu, so their order is tied to
// both the table and the screen.
enum Operation { opDeposit = 0, opWithdraw, opTransfer, opBuy, opBorrow, opRepay };

using OperationFunction = bool (*)(BankSession &);

struct OperationVariants {
  OperationFunction time;
  OperationFunction kbytes;
};

constexpr OperationVariants operations[] = {
    {depositTime, depositKbytes}, {withdrawTime, withdrawKbytes}, {transferTime, transferKbytes},
    {buyTime, buyKbytes},         {borrowTime, borrowKbytes},     {repayTime, repayKbytes},
};

void runOperation(BankSession &session, int n) {
  // The menu fills columns of four rows. opBuy (3) gives column 4, row 20; opBorrow (4) starts the
  // second column at 29, row 17. Both are the blank cell in front of the menu text.
  session.markerColumn = static_cast<std::int16_t>(4 + 25 * (n / 4));
  session.markerRow = static_cast<std::int16_t>(17 + n % 4);
  HostGotoXY(session.markerColumn, session.markerRow);
  HostPrintf("%c\xfe", 0x13);

  HostGotoXY(menuCellColumn, menuCellRow);
  HostPrintf(" \x03Time \x07or \x03KByte \x07(\x02T\x07/\x02K\x07)? ");
  int key = HostWaitKey("\x1b\rTK");
  HostGotoXY(menuCellColumn, menuCellRow);
  HostPrintf("\x07%s", String(' ', menuCellWidth).text());
  // Escape and Enter leave this null, which cancels the operation.
  OperationFunction variant = nullptr;
  if (key == 'T')
    variant = operations[n].time;
  else if (key == 'K')
    variant = operations[n].kbytes;
  if (variant != nullptr) {
    clearBankRows(22, 24);
    // The numbers are painted again only when the operation reports a change.
    if (variant(session))
      showAccountValues(session);
  }
  HostUserChanged();
  // The position is read back from the session after the operation has run; a 0 in either field
  // means there is no marker to erase.
  if (session.markerColumn != 0 && session.markerRow != 0) {
    HostGotoXY(session.markerColumn, session.markerRow);
    HostPrintf(" ");
  }
}

const char *const graphicsBox[] = {
    " \xb3 Due to the graphic nature of the timebank, ANSI or AVATAR mode is required \xb3\n",
    " \xb3 to use the program. Please enable ANSI or AVATAR and restart the timebank! \xb3\n",
};

// Prints plain lines from top to bottom without positioning the cursor, because this caller's
// terminal lacks the needed modes.
void refuseWithoutGraphics() {
  String line('\xc4', 76);
  HostPrintf("\n\n");
  HostPrintf(" \xda%s\xbf\n", line.text());
  HostPrintf("%s", graphicsBox[0]);
  HostPrintf("%s", graphicsBox[1]);
  HostPrintf(" \xc0%s\xd9\n", line.text());
  HostPrintf("\n");
  pressEnter(-1);
}

} // namespace

void runInteractiveBank(BankSession &session) {
  if (!session.callerHasGraphics()) {
    refuseWithoutGraphics();
    return;
  }
  session.markFullScreen();
  // Needed before the intro screen, since hiding it is itself one of the rules.
  session.loadRules();
  if (!session.rules.hideIntroScreen)
    showIntroScreen();
  if (!session.rules.hasAccessRights) {
    HostShowFile(session.rules.noAccessScreen.text(), 0, 0);
    return;
  }
  // The external support orders load other users' rules: the caller's are read again.
  runExternalSupport(session);
  session.loadRules();
  // Comes after the access check, so a caller turned away leaves no session start in the bankbook.
  session.touchLastUsed();
  session.writeRecord(0, bankbookSessionStart);

  bool running = true;
  bool redraw = true;
  while (running) {
    if (redraw) {
      drawAccountScreen(session);
      showAccountValues(session);
      redraw = false;
    }
    // Wipes the prompt or error left by the previous key.
    clearBankRows(22, 24);
    showOperationTitle("Select ([?] = Help)");
    switch (HostWaitKey("DWTBOPLSRQK\x1b?")) {
    case 'D':
      runOperation(session, opDeposit);
      break;
    case 'W':
      runOperation(session, opWithdraw);
      break;
    case 'T':
      // Refused at once only when both kinds are barred; with one allowed, the chosen transfer
      // function gets the call.
      if (!session.rules.canTransferTime && !session.rules.canTransferKbyte)
        showBankError(NoTransfer);
      else
        runOperation(session, opTransfer);
      break;
    case 'B':
      runOperation(session, opBuy);
      break;
    case 'O':
      runOperation(session, opBorrow);
      break;
    case 'P':
      runOperation(session, opRepay);
      break;
    case 'L':
      listAccounts(session);
      redraw = true;
      break;
    case 'K':
      showBankbook(session);
      redraw = true;
      break;
    case 'S':
      // Nothing visible happens for a caller who is not the sysop.
      redraw = sysopMenu(session);
      break;
    case 'R':
      redraw = true;
      break;
    case '?':
      HostShowFile("Hx_Help", 0, 0);
      redraw = true;
      break;
    case 'Q':
    case 0x1b:
      running = false;
      break;
    }
  }
}
