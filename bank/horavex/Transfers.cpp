#include "bank/horavex/Transfers.h"

#include <string>

#include "bank/BankError.h"
#include "bank/BankLimits.h"
#include "bank/horavex/BankScreen.h"
#include "bank/horavex/UserLists.h"
#include "common/BankbookRecord.h"
#include "common/HostUserRecord.h"
#include "frame/HostServices.h"
#include "frame/screen/MessageWriter.h"
#include "frame/screen/Screen.h"

namespace {

// What differs between the two directions.
struct Transfer {
  bool BankRules::*permission;
  int refusal;
  const char *title;
  AccountCounter balance;
  const char *prompt;
  std::uint16_t type;
  const char *messageUnits; // in the automatic message
  const char *subject;      // of the automatic message
  const char *confirmation; // after the amount
};

constexpr Transfer timeTransfer{&BankRules::canTransferTime,
                                NoTimeTransfer,
                                "Transfer Time",
                                AccountCounter::timeBalance,
                                "\x07"
                                "Enter amount of time to transfer (between 0 and %u)? ",
                                bankbookTransferTime,
                                " minutes of his ",
                                "Time transfered with Horavex!",
                                " minutes transfered to the account of "};

constexpr Transfer kbyteTransfer{&BankRules::canTransferKbyte,
                                 NoKbyteTransfer,
                                 "Transfer Kbyte",
                                 AccountCounter::kbyteBalance,
                                 "\x07"
                                 "Enter amount of kbytes to transfer (between 0 and %u)? ",
                                 bankbookTransferKbytes,
                                 " kbytes of his/her ",
                                 "Kbyte transfered with Horavex!",
                                 " kbytes transfered to the account of "};

constexpr const char *automaticSender = "Horavex";

void redrawAccount(BankSession &session) {
  drawAccountScreen(session);
  showAccountValues(session);
}

// The message to the receiver: the giver may write one; when none is written the bank posts its
// own. MessageBoard 0 sends none.
void tellReceiver(BankSession &session, const Transfer &transfer, const String &giver,
                  const String &receiver, std::uint16_t amount) {
  int board = session.rules.messageBoard;
  if (board == 0)
    return;
  bool written = false;
  if (session.rules.writeTransferMsg) {
    HostGotoXY(1, 23);
    HostPrintf("%cWould you like to write a message to %c%s? ", 7, 6, receiver.text());
    if (HostAskYesNo(1) == 1)
      written = writeMessage(giver.text(), receiver.text(), messageAskPrivate, nullptr, board);
  }
  if (written)
    return;
  std::string text = giver.text();
  text += " has transfered ";
  text += std::to_string(amount);
  text += transfer.messageUnits;
  text += "timebank account to your account.\n\n";
  // The bank's own notice, posted whatever the giver may write in the area. A host without
  // notices answers 0; it gets an ordinary message.
  HostSetMessageText(text.c_str());
  if (HostPostNotice(automaticSender, receiver.text(), transfer.subject,
                     static_cast<std::int16_t>(board), 1) == 0)
    HostPostMessage(automaticSender, receiver.text(), transfer.subject,
                    static_cast<std::int16_t>(board), 1);
}

bool transfer(BankSession &session, const Transfer &transfer) {
  if (!(session.rules.*transfer.permission)) {
    showBankError(transfer.refusal);
    return false;
  }
  showOperationTitle(transfer.title);
  AccountFields giver = session.account();
  std::uint16_t max = giver.counter(transfer.balance);
  if (max == 0) {
    showBankError(AccountEmpty);
    return false;
  }
  HostGotoXY(promptColumn, promptRow);
  HostPrintf(transfer.prompt, max);
  std::uint16_t v = static_cast<std::uint16_t>(readAmount());
  if (v == 0)
    return false;
  if (v > max) {
    showBankError(IllegalValue);
    return false;
  }

  std::int32_t r = selectUser(session);
  if (r == -1 || r == session.callerNumber()) {
    redrawAccount(session);
    if (r != -1)
      showBankError(OwnAccount);
    return false;
  }
  // The receiver's balance maxima do not apply, but his balance may not pass what a counter
  // holds. A record the host cannot read or store, or a refused amount, takes nothing from the
  // giver.
  std::uint8_t record[HostUserRecord::size];
  if (!session.readUserRecord(r, record)) {
    redrawAccount(session);
    return false;
  }
  AccountFields receiverAccount(record);
  if (!fitsInCounter(receiverAccount.counter(transfer.balance), v)) {
    redrawAccount(session);
    showBankError(ReceiverFull);
    return false;
  }
  receiverAccount.setCounter(
      transfer.balance, static_cast<std::uint16_t>(receiverAccount.counter(transfer.balance) + v));
  String receiver = HostUserRecord(record).name();
  String giverName = session.callerName();
  // The giver's side is made first when the bankbook record is staged: the host then stores the
  // receiver's record, the giver's and the record in one step (HostWriteUser takes the caller's
  // record along), before the question about a message. A host that refuses the write drops
  // the staged record, and the giver gets the minutes back.
  auto takeFromGiver = [&] {
    giver.setCounter(transfer.balance,
                     static_cast<std::uint16_t>(giver.counter(transfer.balance) - v));
    session.writeRecord(v, transfer.type, receiver.text());
  };
  bool staged = session.stagesRecords();
  if (staged)
    takeFromGiver();
  if (!session.writeUserRecord(r, record)) {
    if (staged)
      giver.setCounter(transfer.balance,
                       static_cast<std::uint16_t>(giver.counter(transfer.balance) + v));
    redrawAccount(session);
    return false;
  }
  if (!staged)
    takeFromGiver();

  tellReceiver(session, transfer, giverName, receiver, v);

  redrawAccount(session);
  String confirmation;
  confirmation += static_cast<std::int32_t>(v);
  confirmation += transfer.confirmation;
  confirmation += receiver;
  confirmation += "!";
  confirmation.justify(String::justifyCentre, 80);
  HostGotoXY(1, 23);
  HostPrintf("\x06%s", confirmation.text());
  pressEnter(24);
  return true;
}

} // namespace

bool transferTime(BankSession &session) {
  return transfer(session, timeTransfer);
}

bool transferKbytes(BankSession &session) {
  return transfer(session, kbyteTransfer);
}
